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
<context>
    <name>TunnelPlan</name>
    <message>
        <source>O túnel precisa de permissão de administrador.</source>
        <translation>The tunnel needs administrator permission.</translation>
    </message>
    <message>
        <source>Nenhum driver de captura disponível (Windows Packet Filter ou WinDivert). Reinstale o Quorvel; se o antivírus removeu o WinDivert, libere a pasta do Quorvel.</source>
        <translation>No capture driver available (Windows Packet Filter or WinDivert). Reinstall Quorvel; if your antivirus removed WinDivert, allow the Quorvel folder.</translation>
    </message>
    <message>
        <source>O Windows Packet Filter não conseguiu ligar o filtro nas placas de rede. Reinicie o PC e conecte de novo.</source>
        <translation>Windows Packet Filter could not attach its filter to the network adapters. Restart the PC and connect again.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta local que leva as conexões TCP do jogo ao relay. Verifique o firewall.</source>
        <translation>Could not open the local port that carries the game's TCP connections to the relay. Check the firewall.</translation>
    </message>
    <message>
        <source>O Windows bloqueou o driver de captura. Verifique o antivírus e o isolamento de núcleo.</source>
        <translation>Windows blocked the capture driver. Check your antivirus and core isolation.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o driver de captura. Outro programa de túnel pode estar em uso.</source>
        <translation>Could not open the capture driver. Another tunnel program may be in use.</translation>
    </message>
    <message>
        <source>O acesso à rota venceu e não foi renovado. Confira a internet e conecte de novo.</source>
        <translation>Access to the route expired and was not renewed. Check your internet connection and connect again.</translation>
    </message>
    <message>
        <source>A rota não respondeu. Tente outra rota ou confira se o firewall bloqueia o Quorvel.</source>
        <translation>The route did not respond. Try another route or check whether the firewall blocks Quorvel.</translation>
    </message>
    <message>
        <source>O túnel não recebeu a configuração do Quorvel. Conecte de novo.</source>
        <translation>The tunnel did not receive Quorvel's configuration. Connect again.</translation>
    </message>
    <message>
        <source>O túnel recusou a pasta de trabalho do Quorvel. Reinstale o Quorvel.</source>
        <translation>The tunnel refused Quorvel's working folder. Reinstall Quorvel.</translation>
    </message>
    <message>
        <source>O túnel falhou e foi encerrado. Conecte de novo.</source>
        <translation>The tunnel failed and was closed. Connect again.</translation>
    </message>
    <message>
        <source>Falha ao iniciar o túnel (%1).</source>
        <translation>Failed to start the tunnel (%1).</translation>
    </message>
    <message>
        <source>Sua conta entrou em outro computador. Entre de novo para usar o Quorvel aqui.</source>
        <translation>Your account was signed in on another computer. Sign in again to use Quorvel here.</translation>
    </message>
    <message>
        <source>Sua sessão expirou. Entre de novo.</source>
        <translation>Your session has expired. Please sign in again.</translation>
    </message>
    <message>
        <source>Este computador não pode usar esta conta.</source>
        <translation>This computer cannot use this account.</translation>
    </message>
    <message>
        <source>Acesso às rotas recusado (%1).</source>
        <translation>Access to the routes was refused (%1).</translation>
    </message>
</context>
<context>
    <name>HelperWatch</name>
    <message>
        <source>O túnel foi encerrado.</source>
        <translation>The tunnel was closed.</translation>
    </message>
    <message>
        <source>O túnel parou de responder.</source>
        <translation>The tunnel stopped responding.</translation>
    </message>
</context>
<context>
    <name>TunnelPlanner</name>
    <message>
        <source>Sem acesso à rota agora. Entre de novo.</source>
        <translation>No access to the route right now. Please sign in again.</translation>
    </message>
    <message>
        <source>Não foi possível obter acesso à rota agora. Tente de novo em instantes.</source>
        <translation>Could not get access to the route right now. Try again in a moment.</translation>
    </message>
    <message>
        <source>Não foi possível obter acesso à rota para as conexões TCP do jogo.</source>
        <translation>Could not get access to the route for the game's TCP connections.</translation>
    </message>
</context>
</TS>
