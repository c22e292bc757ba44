<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>ApiClient</name>
    <message>
        <location filename="../app/core/ApiClient.cpp" line="162"/>
        <source>Resposta do servidor grande demais.</source>
        <translation>The server sent a reply that is too large.</translation>
    </message>
</context>
<context>
    <name>AuthController</name>
    <message>
        <location filename="../app/core/AuthController.cpp" line="113"/>
        <location filename="../app/core/AuthController.cpp" line="155"/>
        <location filename="../app/core/AuthController.cpp" line="240"/>
        <source>Sem conexão com o servidor. Verifique a internet e tente de novo.</source>
        <translation>Can&apos;t reach the server. Check your internet connection and try again.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="120"/>
        <source>Codigo incorreto.</source>
        <translation>Incorrect code.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="123"/>
        <source>Falha ao entrar.</source>
        <translation>Sign-in failed.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="156"/>
        <source>Falha ao registrar.</source>
        <translation>Registration failed.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="194"/>
        <source>Não foi possível trocar a senha agora.</source>
        <translation>Couldn&apos;t change the password right now.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="206"/>
        <source>Senha alterada. Os outros aparelhos saíram da conta.</source>
        <translation>Password changed. Your other devices have been signed out.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="214"/>
        <source>Sua conta foi aberta em outro computador.</source>
        <translation>Your account was opened on another computer.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="218"/>
        <location filename="../app/core/AuthController.cpp" line="334"/>
        <source>Sua sessão expirou. Entre de novo.</source>
        <translation>Your session has expired. Please sign in again.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="174"/>
        <source>Você saiu da conta em todos os aparelhos.</source>
        <translation>You have signed out on all devices.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="241"/>
        <source>Não foi possível abrir o navegador agora.</source>
        <translation>Couldn&apos;t start the browser sign-in right now.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="245"/>
        <location filename="../app/core/AuthController.cpp" line="357"/>
        <source>Resposta inválida do servidor.</source>
        <translation>Invalid response from the server.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="251"/>
        <source>Não foi possível entrar. Tente de novo.</source>
        <translation>Couldn&apos;t sign in. Please try again.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="74"/>
        <source>O tempo para entrar pelo navegador acabou. Tente de novo.</source>
        <translation>The time to sign in through the browser ran out. Please try again.</translation>
    </message>
</context>
<context>
    <name>Countries</name>
    <message>
        <location filename="../app/games/Countries.cpp" line="490"/>
        <source>América do Sul</source>
        <translation>South America</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="491"/>
        <source>América do Norte</source>
        <translation>North America</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="492"/>
        <source>América Central</source>
        <translation>Central America</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="493"/>
        <source>Europa</source>
        <translation>Europe</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="494"/>
        <source>Ásia</source>
        <translation>Asia</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="495"/>
        <source>Oceania</source>
        <translation>Oceania</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="496"/>
        <source>África</source>
        <translation>Africa</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="497"/>
        <source>Oriente Médio</source>
        <translation>Middle East</translation>
    </message>
</context>
<context>
    <name>CrashReports</name>
    <message>
        <location filename="../app/support/CrashReports.cpp" line="106"/>
        <source>Enviando...</source>
        <translation>Sending...</translation>
    </message>
    <message numerus="yes">
        <location filename="../app/support/CrashReports.cpp" line="131"/>
        <source>%n relatório(s) enviado(s).</source>
        <translation>
            <numerusform>%n report sent.</numerusform>
            <numerusform>%n reports sent.</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../app/support/CrashReports.cpp" line="145"/>
        <source>O servidor ainda não aceita relatórios de falha.</source>
        <translation>The server does not accept crash reports yet.</translation>
    </message>
    <message>
        <location filename="../app/support/CrashReports.cpp" line="146"/>
        <source>Não foi possível enviar: %1</source>
        <translation>Could not send: %1</translation>
    </message>
</context>
<context>
    <name>GameRegions</name>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="30"/>
        <source>Brasil · São Paulo</source>
        <translation>Brazil · São Paulo</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="32"/>
        <source>Chile · Santiago</source>
        <translation>Chile · Santiago</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="34"/>
        <source>México · Cidade do México</source>
        <translation>Mexico · Mexico City</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="36"/>
        <source>EUA · Miami</source>
        <translation>USA · Miami</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="37"/>
        <source>EUA Leste · Virgínia</source>
        <translation>USA East · Virginia</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="39"/>
        <source>EUA Central · Chicago</source>
        <translation>USA Central · Chicago</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="41"/>
        <source>EUA Central · Dallas</source>
        <translation>USA Central · Dallas</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="43"/>
        <source>EUA Oeste · Los Angeles</source>
        <translation>USA West · Los Angeles</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="44"/>
        <source>EUA Oeste · Seattle</source>
        <translation>USA West · Seattle</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="45"/>
        <source>Europa · Londres</source>
        <translation>Europe · London</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="47"/>
        <source>Europa · Paris</source>
        <translation>Europe · Paris</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="49"/>
        <source>Europa · Frankfurt</source>
        <translation>Europe · Frankfurt</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="51"/>
        <source>Europa · Amsterdã</source>
        <translation>Europe · Amsterdam</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="53"/>
        <source>Europa · Madri</source>
        <translation>Europe · Madrid</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="55"/>
        <source>Ásia · Tóquio</source>
        <translation>Asia · Tokyo</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="57"/>
        <source>Ásia · Seul</source>
        <translation>Asia · Seoul</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="59"/>
        <source>Ásia · Singapura</source>
        <translation>Asia · Singapore</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="61"/>
        <source>Oceania · Sydney</source>
        <translation>Oceania · Sydney</translation>
    </message>
</context>
<context>
    <name>HelperWatch</name>
    <message>
        <location filename="../app/tunnel/HelperWatch.cpp" line="49"/>
        <source>O túnel foi encerrado.</source>
        <translation>The tunnel was closed.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperWatch.cpp" line="54"/>
        <source>O túnel parou de responder.</source>
        <translation>The tunnel stopped responding.</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <location filename="../qml/Main/Main.qml" line="107"/>
        <source>Entre na sua conta para continuar.</source>
        <translation>Sign in to your account to continue.</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="119"/>
        <source>Conectando...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="133"/>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="140"/>
        <source>Senha</source>
        <translation>Password</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="156"/>
        <source>Aguarde...</source>
        <translation>Please wait...</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="156"/>
        <source>Entrar</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="170"/>
        <source>Conectado como %1</source>
        <translation>Signed in as %1</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="179"/>
        <source>Sair</source>
        <translation>Sign out</translation>
    </message>
</context>
<context>
    <name>TunnelPlan</name>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="20"/>
        <source>O túnel precisa de permissão de administrador.</source>
        <translation>The tunnel needs administrator permission.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="22"/>
        <source>Nenhum driver de captura disponível (Windows Packet Filter ou WinDivert). Reinstale o Quorvel; se o antivírus removeu o WinDivert, libere a pasta do Quorvel.</source>
        <translation>No capture driver available (Windows Packet Filter or WinDivert). Reinstall Quorvel; if your antivirus removed WinDivert, allow the Quorvel folder.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="26"/>
        <source>O Windows Packet Filter não conseguiu ligar o filtro nas placas de rede. Reinicie o PC e conecte de novo.</source>
        <translation>Windows Packet Filter could not attach its filter to the network adapters. Restart the PC and connect again.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="30"/>
        <source>Não foi possível abrir a porta local que leva as conexões TCP do jogo ao relay. Verifique o firewall.</source>
        <translation>Could not open the local port that carries the game&apos;s TCP connections to the relay. Check the firewall.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="33"/>
        <source>O Windows bloqueou o driver de captura. Verifique o antivírus e o isolamento de núcleo.</source>
        <translation>Windows blocked the capture driver. Check your antivirus and core isolation.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="36"/>
        <source>Não foi possível abrir o driver de captura. Outro programa de túnel pode estar em uso.</source>
        <translation>Could not open the capture driver. Another tunnel program may be in use.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="39"/>
        <source>O acesso à rota venceu e não foi renovado. Confira a internet e conecte de novo.</source>
        <translation>Access to the route expired and was not renewed. Check your internet connection and connect again.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="42"/>
        <source>A rota não respondeu. Tente outra rota ou confira se o firewall bloqueia o Quorvel.</source>
        <translation>The route did not respond. Try another route or check whether the firewall blocks Quorvel.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="44"/>
        <source>O túnel não recebeu a configuração do Quorvel. Conecte de novo.</source>
        <translation>The tunnel did not receive Quorvel&apos;s configuration. Connect again.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="45"/>
        <source>O túnel recusou a pasta de trabalho do Quorvel. Reinstale o Quorvel.</source>
        <translation>The tunnel refused Quorvel&apos;s working folder. Reinstall Quorvel.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="46"/>
        <source>O túnel falhou e foi encerrado. Conecte de novo.</source>
        <translation>The tunnel failed and was closed. Connect again.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="49"/>
        <source>Falha ao iniciar o túnel (%1).</source>
        <translation>Failed to start the tunnel (%1).</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="18"/>
        <source>Sua conta entrou em outro computador. Entre de novo para usar o Quorvel aqui.</source>
        <translation>Your account was signed in on another computer. Sign in again to use Quorvel here.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="19"/>
        <source>Sua sessão expirou. Entre de novo.</source>
        <translation>Your session has expired. Please sign in again.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="20"/>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="21"/>
        <source>Este computador não pode usar esta conta.</source>
        <translation>This computer cannot use this account.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="24"/>
        <source>Acesso às rotas recusado (%1).</source>
        <translation>Access to the routes was refused (%1).</translation>
    </message>
</context>
<context>
    <name>TunnelPlanner</name>
    <message>
        <location filename="../app/tunnel/TunnelPlanner.cpp" line="131"/>
        <source>Sem acesso à rota agora. Entre de novo.</source>
        <translation>No access to the route right now. Please sign in again.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelPlanner.cpp" line="148"/>
        <source>Não foi possível obter acesso à rota agora. Tente de novo em instantes.</source>
        <translation>Could not get access to the route right now. Try again in a moment.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelPlanner.cpp" line="185"/>
        <source>Não foi possível obter acesso à rota para as conexões TCP do jogo.</source>
        <translation>Could not get access to the route for the game&apos;s TCP connections.</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <location filename="../app/support/SignedManifest.cpp" line="46"/>
        <source>Manifesto de atualização sem assinatura. Nada foi instalado.</source>
        <translation>Unsigned update manifest. Nothing was installed.</translation>
    </message>
    <message>
        <location filename="../app/support/SignedManifest.cpp" line="53"/>
        <source>A assinatura do manifesto de atualização não confere. Nada foi instalado.</source>
        <translation>The update manifest signature doesn&apos;t match. Nothing was installed.</translation>
    </message>
    <message>
        <location filename="../app/support/SignedManifest.cpp" line="59"/>
        <source>Manifesto de atualização inválido.</source>
        <translation>Invalid update manifest.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="164"/>
        <source>Endereço de atualização inválido.</source>
        <translation>Invalid update address.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="199"/>
        <location filename="../app/support/UpdateController.cpp" line="204"/>
        <source>Não foi possível consultar atualizações (%1).</source>
        <translation>Could not check for updates (%1).</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="220"/>
        <source>Manifesto de atualização sem versão.</source>
        <translation>Update manifest has no version.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="228"/>
        <source>Manifesto de atualização incompleto (url/sha256).</source>
        <translation>Incomplete update manifest (url/sha256).</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="286"/>
        <source>Não foi possível criar a pasta da atualização.</source>
        <translation>Could not create the update folder.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="295"/>
        <source>Não foi possível gravar o instalador em %1.</source>
        <translation>Could not write the installer to %1.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="372"/>
        <source>Falha ao baixar a atualização (%1).</source>
        <translation>Failed to download the update (%1).</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="378"/>
        <location filename="../app/support/UpdateController.cpp" line="420"/>
        <source>O instalador baixado não confere com o esperado. Nada foi instalado.</source>
        <translation>The downloaded installer doesn&apos;t match what was expected. Nothing was installed.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="392"/>
        <source>Não foi possível preparar o instalador.</source>
        <translation>Could not prepare the installer.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="410"/>
        <source>Não foi possível abrir o instalador baixado.</source>
        <translation>Could not open the downloaded installer.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="431"/>
        <source>A assinatura digital do instalador não é a do Quorvel. Nada foi instalado.</source>
        <translation>The installer&apos;s digital signature isn&apos;t Quorvel&apos;s. Nothing was installed.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="444"/>
        <source>Instalação cancelada na janela de permissão do Windows.</source>
        <translation>Installation canceled in the Windows permission prompt.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="449"/>
        <source>Não foi possível abrir o instalador (erro %1).</source>
        <translation>Could not open the installer (error %1).</translation>
    </message>
</context>
</TS>
