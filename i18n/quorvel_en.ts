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
    <name>BoostController</name>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="244"/>
        <source>%1 de %2 programas</source>
        <translation>%1 of %2 programs</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="260"/>
        <source>%1 liberados</source>
        <translation>%1 freed</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="260"/>
        <source>Memória já estava enxuta</source>
        <translation>Memory was already lean</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="313"/>
        <source>Não foi possível preparar a limpeza profunda.</source>
        <translation>Could not prepare the deep clean.</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="350"/>
        <source>sem resposta</source>
        <translation>no answer</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="354"/>
        <source>%1 programas</source>
        <translation>%1 programs</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="356"/>
        <source>lista de espera</source>
        <translation>standby list</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="358"/>
        <source>cache de arquivos</source>
        <translation>file cache</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="366"/>
        <source>Limpeza profunda cancelada (precisa da permissão de administrador).</source>
        <translation>Deep clean cancelled (needs administrator permission).</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="421"/>
        <source>%1 acalmados</source>
        <translation>%1 calmed</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="421"/>
        <source>Ativo</source>
        <translation>Active</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="424"/>
        <source>Já estava</source>
        <translation>Already set</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="427"/>
        <source>Windows recusou</source>
        <translation>Windows refused</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="430"/>
        <source>Indisponível neste PC</source>
        <translation>Unavailable on this PC</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="442"/>
        <source>Prioridade alta</source>
        <translation>High priority</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="444"/>
        <source>Sem economia de energia</source>
        <translation>No power saving</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="446"/>
        <source>Plano Alto desempenho</source>
        <translation>High performance plan</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="448"/>
        <source>Apps em segundo plano</source>
        <translation>Background apps</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="450"/>
        <source>Núcleos de desempenho</source>
        <translation>Performance cores</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="560"/>
        <source>Analisando...</source>
        <translation>Analysing...</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="570"/>
        <source>%1 podem ser apagados</source>
        <translation>%1 can be deleted</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="587"/>
        <source>Limpando...</source>
        <translation>Cleaning...</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="596"/>
        <source>%1 apagados</source>
        <translation>%1 deleted</translation>
    </message>
    <message>
        <location filename="../app/boost/BoostController.cpp" line="598"/>
        <source> · %1 em uso ficaram</source>
        <translation> · %1 in use were kept</translation>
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
    <name>PcCleaner</name>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="168"/>
        <source>Arquivos temporários</source>
        <translation>Temporary files</translation>
    </message>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="168"/>
        <source>Pasta Temp do usuário (arquivos com mais de 24 h)</source>
        <translation>User's Temp folder (files older than 24 h)</translation>
    </message>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="170"/>
        <source>Cache dos navegadores</source>
        <translation>Browser cache</translation>
    </message>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="170"/>
        <source>Chrome, Edge, Brave, Opera, Vivaldi e Firefox</source>
        <translation>Chrome, Edge, Brave, Opera, Vivaldi and Firefox</translation>
    </message>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="172"/>
        <source>Cache do Discord</source>
        <translation>Discord cache</translation>
    </message>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="172"/>
        <source>Imagens e código guardados pelo Discord</source>
        <translation>Images and code kept by Discord</translation>
    </message>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="174"/>
        <source>Cache de shaders da GPU</source>
        <translation>GPU shader cache</translation>
    </message>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="175"/>
        <source>DirectX, NVIDIA, AMD e Intel (o jogo refaz na próxima vez)</source>
        <translation>DirectX, NVIDIA, AMD and Intel (the game rebuilds it next time)</translation>
    </message>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="176"/>
        <source>Relatórios de falha</source>
        <translation>Crash reports</translation>
    </message>
    <message>
        <location filename="../app/boost/PcCleaner.cpp" line="176"/>
        <source>Despejos de memória de programas que travaram</source>
        <translation>Memory dumps of programs that crashed</translation>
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
</TS>
