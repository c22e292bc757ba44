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
    <name>BrowserLogin</name>
    <message>
        <location filename="../qml/components/BrowserLogin.qml" line="77"/>
        <source>Google</source>
        <translation>Google</translation>
    </message>
    <message>
        <location filename="../qml/components/BrowserLogin.qml" line="84"/>
        <source>Discord</source>
        <translation>Discord</translation>
    </message>
    <message>
        <location filename="../qml/components/BrowserLogin.qml" line="101"/>
        <source>ou com e-mail</source>
        <translation>or with email</translation>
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
    <name>GameConnectionsPanel</name>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="34"/>
        <source>sem eco</source>
        <translation>no echo</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="153"/>
        <source>SERVIDORES EM USO</source>
        <translation>SERVERS IN USE</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="178"/>
        <source>nenhum jogo selecionado</source>
        <translation>no game selected</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="209"/>
        <source>RELAY</source>
        <translation>RELAY</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="362"/>
        <source>servidor do jogo</source>
        <translation>game server</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="362"/>
        <source>jogo</source>
        <translation>game</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="362"/>
        <source>login / serviço</source>
        <translation>login / service</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="373"/>
        <source>pela rota</source>
        <translation>via route</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="373"/>
        <source>direto</source>
        <translation>direct</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="399"/>
        <source>O jogo ainda não abriu conexão com um servidor.</source>
        <translation>The game hasn&apos;t connected to a server yet.</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="400"/>
        <source>Abra o jogo para ver os servidores que ele usa.</source>
        <translation>Open the game to see the servers it uses.</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="411"/>
        <source>Ping direto medido fora do túnel (ICMP). Barra azul: passa pela rota.</source>
        <translation>Direct ping measured outside the tunnel (ICMP). Blue bar: goes through the route.</translation>
    </message>
</context>
<context>
    <name>GameCover</name>
    <message>
        <location filename="../qml/components/GameCover.qml" line="211"/>
        <source>ABERTO</source>
        <translation>RUNNING</translation>
    </message>
</context>
<context>
    <name>GamePingCard</name>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="19"/>
        <source>pela rota</source>
        <translation>via route</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="19"/>
        <location filename="../qml/components/GamePingCard.qml" line="20"/>
        <source>no jogo</source>
        <translation>in game</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="20"/>
        <source>até o relay</source>
        <translation>to the relay</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="21"/>
        <source>abra o jogo para medir</source>
        <translation>open the game to measure</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="22"/>
        <source>esperando o jogo conectar</source>
        <translation>waiting for the game to connect</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="23"/>
        <source>estimado até o servidor da última chamada</source>
        <translation>estimated to your last call&apos;s server</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="24"/>
        <source>até o servidor da última chamada</source>
        <translation>to your last call&apos;s server</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="25"/>
        <source>pela rota %1</source>
        <translation>via route %1</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="26"/>
        <source>jogo ainda direto (fora da rota)</source>
        <translation>game still direct (off route)</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="27"/>
        <source>direto, sem túnel</source>
        <translation>direct, no tunnel</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="113"/>
        <source>PING NO JOGO · AO VIVO</source>
        <translation>IN-GAME PING · LIVE</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="113"/>
        <source>PING NO JOGO</source>
        <translation>IN-GAME PING</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="144"/>
        <location filename="../qml/components/GamePingCard.qml" line="291"/>
        <source>sem túnel</source>
        <translation>no tunnel</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="192"/>
        <source>SEM TÚNEL</source>
        <translation>NO TUNNEL</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="223"/>
        <source>direto até %1</source>
        <translation>direct to %1</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="264"/>
        <source>a rota está pior</source>
        <translation>the route is worse</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="264"/>
        <source>a rota ganha</source>
        <translation>the route wins</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="300"/>
        <source>medindo...</source>
        <translation>measuring...</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="300"/>
        <source>sem amostras: abra o jogo ou conecte</source>
        <translation>no samples: open the game or connect</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="314"/>
        <source>PC → relay</source>
        <translation>PC → relay</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="322"/>
        <source>Relay → jogo</source>
        <translation>Relay → game</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="330"/>
        <source>Jitter</source>
        <translation>Jitter</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="337"/>
        <source>Perda</source>
        <translation>Loss</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="345"/>
        <source>Sessão</source>
        <translation>Session</translation>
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
    <name>LiveChart</name>
    <message>
        <location filename="../qml/components/LiveChart.qml" line="223"/>
        <source>média %1 ms</source>
        <translation>average %1 ms</translation>
    </message>
    <message>
        <location filename="../qml/components/LiveChart.qml" line="392"/>
        <source>agora</source>
        <translation>now</translation>
    </message>
    <message>
        <location filename="../qml/components/LiveChart.qml" line="392"/>
        <source>há %1 s</source>
        <translation>%1 s ago</translation>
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
    <name>PingCompare</name>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="40"/>
        <source>Escolha um jogo para comparar o ping.</source>
        <translation>Pick a game to compare the ping.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="42"/>
        <source>A rota está ligada em %1. Aqui fica a estimativa da rota escolhida para este jogo.</source>
        <translation>The route is on for %1. This shows the estimate for the route chosen for this game.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="44"/>
        <source>Abra o jogo para medir o ping sem e com a rota.</source>
        <translation>Open the game to measure the ping with and without the route.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="46"/>
        <source>Estimado até o servidor da sua última chamada (%1). Em chamada, o ping real aparece em alguns segundos.</source>
        <translation>Estimated to your last call&apos;s server (%1). During a call, the real ping shows up in a few seconds.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="48"/>
        <source>Esperando a partida (ou chamada) começar para medir o servidor dela...</source>
        <translation>Waiting for the match (or call) to start to measure its server...</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="49"/>
        <source>O servidor da partida (ou chamada) aparece quando você conectar a rota.</source>
        <translation>The match (or call) server shows up when you connect the route.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="52"/>
        <source> (até o relay: %1 ms)</source>
        <translation> (to the relay: %1 ms)</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="53"/>
        <source>Medindo o ping no tráfego do jogo%1...</source>
        <translation>Measuring the ping in the game traffic%1...</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="55"/>
        <source>O servidor %1 não responde a ping de fora: o ping real aparece com a rota ligada.</source>
        <translation>Server %1 doesn&apos;t answer outside pings: the real ping shows up with the route on.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="59"/>
        <source>Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, então não há o &quot;sem rota&quot;.</source>
        <translation>&apos;With route&apos; is the real ping, measured in the game traffic. This server doesn&apos;t answer direct pings, so there is no &apos;without route&apos;.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="61"/>
        <source>Com rota é uma estimativa pelo tempo de resposta do servidor (ele não responde a ping direto).</source>
        <translation>&apos;With route&apos; is an estimate from the server&apos;s response time (it doesn&apos;t answer direct pings).</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="62"/>
        <source>O servidor %1 não responde a ping direto: sem comparação.</source>
        <translation>Server %1 doesn&apos;t answer direct pings: no comparison.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="65"/>
        <source>O servidor atual ainda não passa pela rota.</source>
        <translation>The current server doesn&apos;t go through the route yet.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="67"/>
        <source>Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação.</source>
        <translation>&apos;With route&apos; is an estimate from the server&apos;s response time: no comparison yet.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="69"/>
        <source>Com rota e sem rota dão praticamente o mesmo ping para este servidor (diferença dentro da oscilação normal).</source>
        <translation>With and without the route give practically the same ping to this server (the difference is within normal variation).</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="70"/>
        <source>Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não muda o ping aqui.</source>
        <translation>With and without the route give practically the same ping to this server: the route doesn&apos;t change the ping here.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="72"/>
        <source>Sem rota está %1 ms mais rápido para este servidor: desligue ou escolha outra rota.</source>
        <translation>Without the route it&apos;s %1 ms faster to this server: turn it off or pick another route.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="73"/>
        <source>Sem rota já está %1 ms mais rápido para este servidor: não precisa ligar a rota.</source>
        <translation>Without the route it&apos;s already %1 ms faster to this server: no need to turn the route on.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="75"/>
        <source>Medido até o servidor da sua última chamada (%1). Ao ligar a rota, vale o da chamada atual.</source>
        <translation>Measured to your last call&apos;s server (%1). Once the route is on, the current call&apos;s server counts.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="77"/>
        <source>Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.</source>
        <translation>&apos;With route&apos; is the estimate for the chosen route; once on, it becomes the measured ping.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="79"/>
        <source>Com rota é o ping real, medido no tráfego do jogo.</source>
        <translation>&apos;With route&apos; is the real ping, measured in the game traffic.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="173"/>
        <source>SEM ROTA</source>
        <translation>WITHOUT ROUTE</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="189"/>
        <source>COM ROTA</source>
        <translation>WITH ROUTE</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="189"/>
        <source>COM ROTA (ESTIMADO)</source>
        <translation>WITH ROUTE (ESTIMATED)</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="198"/>
        <source>DIFERENÇA</source>
        <translation>DIFFERENCE</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="198"/>
        <source>PERDA</source>
        <translation>LOSS</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="198"/>
        <source>GANHO</source>
        <translation>GAIN</translation>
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
    <name>UpcomingRoute</name>
    <message>
        <location filename="../qml/components/UpcomingRoute.qml" line="81"/>
        <source>EM BREVE</source>
        <translation>COMING SOON</translation>
    </message>
</context>
</TS>
