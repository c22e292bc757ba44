<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>Main</name>
    <message>
        <source>Entre na sua conta para continuar.</source>
        <translation>Sign in to your account to continue.</translation>
    </message>
    <message>
        <source>Conectando...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Senha</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Aguarde...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <source>Entrar</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Conectado como %1</source>
        <translation>Signed in as %1</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Sign out</translation>
    </message>
</context>
<context>
    <name>Countries</name>
    <message>
        <source>América do Sul</source>
        <translation>South America</translation>
    </message>
    <message>
        <source>América do Norte</source>
        <translation>North America</translation>
    </message>
    <message>
        <source>América Central</source>
        <translation>Central America</translation>
    </message>
    <message>
        <source>Europa</source>
        <translation>Europe</translation>
    </message>
    <message>
        <source>Ásia</source>
        <translation>Asia</translation>
    </message>
    <message>
        <source>Oceania</source>
        <translation>Oceania</translation>
    </message>
    <message>
        <source>África</source>
        <translation>Africa</translation>
    </message>
    <message>
        <source>Oriente Médio</source>
        <translation>Middle East</translation>
    </message>
</context>
<context>
    <name>GameRegions</name>
    <message>
        <source>Brasil · São Paulo</source>
        <translation>Brazil · São Paulo</translation>
    </message>
    <message>
        <source>Chile · Santiago</source>
        <translation>Chile · Santiago</translation>
    </message>
    <message>
        <source>México · Cidade do México</source>
        <translation>Mexico · Mexico City</translation>
    </message>
    <message>
        <source>EUA · Miami</source>
        <translation>USA · Miami</translation>
    </message>
    <message>
        <source>EUA Leste · Virgínia</source>
        <translation>USA East · Virginia</translation>
    </message>
    <message>
        <source>EUA Central · Chicago</source>
        <translation>USA Central · Chicago</translation>
    </message>
    <message>
        <source>EUA Central · Dallas</source>
        <translation>USA Central · Dallas</translation>
    </message>
    <message>
        <source>EUA Oeste · Los Angeles</source>
        <translation>USA West · Los Angeles</translation>
    </message>
    <message>
        <source>EUA Oeste · Seattle</source>
        <translation>USA West · Seattle</translation>
    </message>
    <message>
        <source>Europa · Londres</source>
        <translation>Europe · London</translation>
    </message>
    <message>
        <source>Europa · Paris</source>
        <translation>Europe · Paris</translation>
    </message>
    <message>
        <source>Europa · Frankfurt</source>
        <translation>Europe · Frankfurt</translation>
    </message>
    <message>
        <source>Europa · Amsterdã</source>
        <translation>Europe · Amsterdam</translation>
    </message>
    <message>
        <source>Europa · Madri</source>
        <translation>Europe · Madrid</translation>
    </message>
    <message>
        <source>Ásia · Tóquio</source>
        <translation>Asia · Tokyo</translation>
    </message>
    <message>
        <source>Ásia · Seul</source>
        <translation>Asia · Seoul</translation>
    </message>
    <message>
        <source>Ásia · Singapura</source>
        <translation>Asia · Singapore</translation>
    </message>
    <message>
        <source>Oceania · Sydney</source>
        <translation>Oceania · Sydney</translation>
    </message>
</context>
<context>
    <name>AuthController</name>
    <message>
        <source>Sem conexão com o servidor. Verifique a internet e tente de novo.</source>
        <translation>Can't reach the server. Check your internet connection and try again.</translation>
    </message>
    <message>
        <source>Codigo incorreto.</source>
        <translation>Incorrect code.</translation>
    </message>
    <message>
        <source>Falha ao entrar.</source>
        <translation>Sign-in failed.</translation>
    </message>
    <message>
        <source>Falha ao registrar.</source>
        <translation>Registration failed.</translation>
    </message>
    <message>
        <source>Não foi possível trocar a senha agora.</source>
        <translation>Couldn't change the password right now.</translation>
    </message>
    <message>
        <source>Senha alterada. Os outros aparelhos saíram da conta.</source>
        <translation>Password changed. Your other devices have been signed out.</translation>
    </message>
    <message>
        <source>Sua conta foi aberta em outro computador.</source>
        <translation>Your account was opened on another computer.</translation>
    </message>
    <message>
        <source>Sua sessão expirou. Entre de novo.</source>
        <translation>Your session has expired. Please sign in again.</translation>
    </message>
    <message>
        <source>Você saiu da conta em todos os aparelhos.</source>
        <translation>You have signed out on all devices.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o navegador agora.</source>
        <translation>Couldn't start the browser sign-in right now.</translation>
    </message>
    <message>
        <source>Resposta inválida do servidor.</source>
        <translation>Invalid response from the server.</translation>
    </message>
    <message>
        <source>Não foi possível entrar. Tente de novo.</source>
        <translation>Couldn't sign in. Please try again.</translation>
    </message>
    <message>
        <source>O tempo para entrar pelo navegador acabou. Tente de novo.</source>
        <translation>The time to sign in through the browser ran out. Please try again.</translation>
    </message>
</context>
<context>
    <name>ApiClient</name>
    <message>
        <source>Resposta do servidor grande demais.</source>
        <translation>The server sent a reply that is too large.</translation>
    </message>
</context>
</TS>
