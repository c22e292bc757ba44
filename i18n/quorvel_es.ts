<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_419" sourcelanguage="pt_BR">
<context>
    <name>ApiClient</name>
    <message>
        <location filename="../app/core/ApiClient.cpp" line="162"/>
        <source>Resposta do servidor grande demais.</source>
        <translation>El servidor envió una respuesta demasiado grande.</translation>
    </message>
</context>
<context>
    <name>AuthController</name>
    <message>
        <location filename="../app/core/AuthController.cpp" line="113"/>
        <location filename="../app/core/AuthController.cpp" line="155"/>
        <location filename="../app/core/AuthController.cpp" line="240"/>
        <source>Sem conexão com o servidor. Verifique a internet e tente de novo.</source>
        <translation>No hay conexión con el servidor. Revisa tu conexión a internet e inténtalo de nuevo.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="120"/>
        <source>Codigo incorreto.</source>
        <translation>Código incorrecto.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="123"/>
        <source>Falha ao entrar.</source>
        <translation>No se pudo iniciar sesión.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="156"/>
        <source>Falha ao registrar.</source>
        <translation>No se pudo completar el registro.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="194"/>
        <source>Não foi possível trocar a senha agora.</source>
        <translation>No se pudo cambiar la contraseña ahora.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="206"/>
        <source>Senha alterada. Os outros aparelhos saíram da conta.</source>
        <translation>Contraseña cambiada. Se cerró la sesión en tus otros dispositivos.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="214"/>
        <source>Sua conta foi aberta em outro computador.</source>
        <translation>Tu cuenta se abrió en otra computadora.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="218"/>
        <location filename="../app/core/AuthController.cpp" line="334"/>
        <source>Sua sessão expirou. Entre de novo.</source>
        <translation>Tu sesión expiró. Inicia sesión de nuevo.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="174"/>
        <source>Você saiu da conta em todos os aparelhos.</source>
        <translation>Cerraste sesión en todos los dispositivos.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="241"/>
        <source>Não foi possível abrir o navegador agora.</source>
        <translation>No se pudo abrir el navegador ahora.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="245"/>
        <location filename="../app/core/AuthController.cpp" line="357"/>
        <source>Resposta inválida do servidor.</source>
        <translation>Respuesta no válida del servidor.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="251"/>
        <source>Não foi possível entrar. Tente de novo.</source>
        <translation>No se pudo iniciar sesión. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <location filename="../app/core/AuthController.cpp" line="74"/>
        <source>O tempo para entrar pelo navegador acabou. Tente de novo.</source>
        <translation>Se acabó el tiempo para iniciar sesión en el navegador. Inténtalo de nuevo.</translation>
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
        <translation>o con correo</translation>
    </message>
</context>
<context>
    <name>Countries</name>
    <message>
        <location filename="../app/games/Countries.cpp" line="490"/>
        <source>América do Sul</source>
        <translation>Sudamérica</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="491"/>
        <source>América do Norte</source>
        <translation>Norteamérica</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="492"/>
        <source>América Central</source>
        <translation>Centroamérica</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="493"/>
        <source>Europa</source>
        <translation>Europa</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="494"/>
        <source>Ásia</source>
        <translation>Asia</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="495"/>
        <source>Oceania</source>
        <translation>Oceanía</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="496"/>
        <source>África</source>
        <translation>África</translation>
    </message>
    <message>
        <location filename="../app/games/Countries.cpp" line="497"/>
        <source>Oriente Médio</source>
        <translation>Oriente Medio</translation>
    </message>
</context>
<context>
    <name>GameConnectionsPanel</name>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="34"/>
        <source>sem eco</source>
        <translation>sin eco</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="153"/>
        <source>SERVIDORES EM USO</source>
        <translation>SERVIDORES EN USO</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="178"/>
        <source>nenhum jogo selecionado</source>
        <translation>ningún juego seleccionado</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="209"/>
        <source>RELAY</source>
        <translation>RELAY</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="362"/>
        <source>servidor do jogo</source>
        <translation>servidor del juego</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="362"/>
        <source>jogo</source>
        <translation>juego</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="362"/>
        <source>login / serviço</source>
        <translation>inicio de sesión / servicio</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="373"/>
        <source>pela rota</source>
        <translation>por la ruta</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="373"/>
        <source>direto</source>
        <translation>directo</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="399"/>
        <source>O jogo ainda não abriu conexão com um servidor.</source>
        <translation>El juego aún no se conectó a un servidor.</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="400"/>
        <source>Abra o jogo para ver os servidores que ele usa.</source>
        <translation>Abre el juego para ver los servidores que usa.</translation>
    </message>
    <message>
        <location filename="../qml/components/GameConnectionsPanel.qml" line="411"/>
        <source>Ping direto medido fora do túnel (ICMP). Barra azul: passa pela rota.</source>
        <translation>Ping directo medido fuera del túnel (ICMP). Barra azul: pasa por la ruta.</translation>
    </message>
</context>
<context>
    <name>GameCover</name>
    <message>
        <location filename="../qml/components/GameCover.qml" line="211"/>
        <source>ABERTO</source>
        <translation>ABIERTO</translation>
    </message>
</context>
<context>
    <name>GamePingCard</name>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="19"/>
        <source>pela rota</source>
        <translation>por la ruta</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="19"/>
        <location filename="../qml/components/GamePingCard.qml" line="20"/>
        <source>no jogo</source>
        <translation>en el juego</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="20"/>
        <source>até o relay</source>
        <translation>hasta el relay</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="21"/>
        <source>abra o jogo para medir</source>
        <translation>abre el juego para medir</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="22"/>
        <source>esperando o jogo conectar</source>
        <translation>esperando que el juego se conecte</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="23"/>
        <source>estimado até o servidor da última chamada</source>
        <translation>estimado hasta el servidor de tu última llamada</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="24"/>
        <source>até o servidor da última chamada</source>
        <translation>hasta el servidor de tu última llamada</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="25"/>
        <source>pela rota %1</source>
        <translation>por la ruta %1</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="26"/>
        <source>jogo ainda direto (fora da rota)</source>
        <translation>juego aún directo (fuera de la ruta)</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="27"/>
        <source>direto, sem túnel</source>
        <translation>directo, sin túnel</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="113"/>
        <source>PING NO JOGO · AO VIVO</source>
        <translation>PING EN EL JUEGO · EN VIVO</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="113"/>
        <source>PING NO JOGO</source>
        <translation>PING EN EL JUEGO</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="144"/>
        <location filename="../qml/components/GamePingCard.qml" line="291"/>
        <source>sem túnel</source>
        <translation>sin túnel</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="192"/>
        <source>SEM TÚNEL</source>
        <translation>SIN TÚNEL</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="223"/>
        <source>direto até %1</source>
        <translation>directo hasta %1</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="264"/>
        <source>a rota está pior</source>
        <translation>la ruta está peor</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="264"/>
        <source>a rota ganha</source>
        <translation>la ruta gana</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="300"/>
        <source>medindo...</source>
        <translation>midiendo...</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="300"/>
        <source>sem amostras: abra o jogo ou conecte</source>
        <translation>sin muestras: abre el juego o conéctate</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="314"/>
        <source>PC → relay</source>
        <translation>PC → relay</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="322"/>
        <source>Relay → jogo</source>
        <translation>Relay → juego</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="330"/>
        <source>Jitter</source>
        <translation>Jitter</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="337"/>
        <source>Perda</source>
        <translation>Pérdida</translation>
    </message>
    <message>
        <location filename="../qml/components/GamePingCard.qml" line="345"/>
        <source>Sessão</source>
        <translation>Sesión</translation>
    </message>
</context>
<context>
    <name>GameRegions</name>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="30"/>
        <source>Brasil · São Paulo</source>
        <translation>Brasil · São Paulo</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="32"/>
        <source>Chile · Santiago</source>
        <translation>Chile · Santiago</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="34"/>
        <source>México · Cidade do México</source>
        <translation>México · Ciudad de México</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="36"/>
        <source>EUA · Miami</source>
        <translation>EE. UU. · Miami</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="37"/>
        <source>EUA Leste · Virgínia</source>
        <translation>EE. UU. Este · Virginia</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="39"/>
        <source>EUA Central · Chicago</source>
        <translation>EE. UU. Central · Chicago</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="41"/>
        <source>EUA Central · Dallas</source>
        <translation>EE. UU. Central · Dallas</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="43"/>
        <source>EUA Oeste · Los Angeles</source>
        <translation>EE. UU. Oeste · Los Ángeles</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="44"/>
        <source>EUA Oeste · Seattle</source>
        <translation>EE. UU. Oeste · Seattle</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="45"/>
        <source>Europa · Londres</source>
        <translation>Europa · Londres</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="47"/>
        <source>Europa · Paris</source>
        <translation>Europa · París</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="49"/>
        <source>Europa · Frankfurt</source>
        <translation>Europa · Fráncfort</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="51"/>
        <source>Europa · Amsterdã</source>
        <translation>Europa · Ámsterdam</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="53"/>
        <source>Europa · Madri</source>
        <translation>Europa · Madrid</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="55"/>
        <source>Ásia · Tóquio</source>
        <translation>Asia · Tokio</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="57"/>
        <source>Ásia · Seul</source>
        <translation>Asia · Seúl</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="59"/>
        <source>Ásia · Singapura</source>
        <translation>Asia · Singapur</translation>
    </message>
    <message>
        <location filename="../app/tunnel/GameRegions.cpp" line="61"/>
        <source>Oceania · Sydney</source>
        <translation>Oceanía · Sídney</translation>
    </message>
</context>
<context>
    <name>HelperWatch</name>
    <message>
        <location filename="../app/tunnel/HelperWatch.cpp" line="49"/>
        <source>O túnel foi encerrado.</source>
        <translation>El túnel se cerró.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperWatch.cpp" line="54"/>
        <source>O túnel parou de responder.</source>
        <translation>El túnel dejó de responder.</translation>
    </message>
</context>
<context>
    <name>LiveChart</name>
    <message>
        <location filename="../qml/components/LiveChart.qml" line="223"/>
        <source>média %1 ms</source>
        <translation>promedio %1 ms</translation>
    </message>
    <message>
        <location filename="../qml/components/LiveChart.qml" line="392"/>
        <source>agora</source>
        <translation>ahora</translation>
    </message>
    <message>
        <location filename="../qml/components/LiveChart.qml" line="392"/>
        <source>há %1 s</source>
        <translation>hace %1 s</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <location filename="../qml/Main/Main.qml" line="107"/>
        <source>Entre na sua conta para continuar.</source>
        <translation>Inicia sesión en tu cuenta para continuar.</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="119"/>
        <source>Conectando...</source>
        <translation>Conectando...</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="133"/>
        <source>E-mail</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="140"/>
        <source>Senha</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="156"/>
        <source>Aguarde...</source>
        <translation>Espera...</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="156"/>
        <source>Entrar</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="170"/>
        <source>Conectado como %1</source>
        <translation>Sesión iniciada como %1</translation>
    </message>
    <message>
        <location filename="../qml/Main/Main.qml" line="179"/>
        <source>Sair</source>
        <translation>Cerrar sesión</translation>
    </message>
</context>
<context>
    <name>PingCompare</name>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="40"/>
        <source>Escolha um jogo para comparar o ping.</source>
        <translation>Elige un juego para comparar el ping.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="42"/>
        <source>A rota está ligada em %1. Aqui fica a estimativa da rota escolhida para este jogo.</source>
        <translation>La ruta está activada en %1. Aquí queda la estimación de la ruta elegida para este juego.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="44"/>
        <source>Abra o jogo para medir o ping sem e com a rota.</source>
        <translation>Abre el juego para medir el ping sin y con la ruta.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="46"/>
        <source>Estimado até o servidor da sua última chamada (%1). Em chamada, o ping real aparece em alguns segundos.</source>
        <translation>Estimado hasta el servidor de tu última llamada (%1). En llamada, el ping real aparece en unos segundos.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="48"/>
        <source>Esperando a partida (ou chamada) começar para medir o servidor dela...</source>
        <translation>Esperando que la partida (o llamada) empiece para medir su servidor...</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="49"/>
        <source>O servidor da partida (ou chamada) aparece quando você conectar a rota.</source>
        <translation>El servidor de la partida (o llamada) aparece cuando conectes la ruta.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="52"/>
        <source> (até o relay: %1 ms)</source>
        <translation> (hasta el relay: %1 ms)</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="53"/>
        <source>Medindo o ping no tráfego do jogo%1...</source>
        <translation>Midiendo el ping en el tráfico del juego%1...</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="55"/>
        <source>O servidor %1 não responde a ping de fora: o ping real aparece com a rota ligada.</source>
        <translation>El servidor %1 no responde a pings de fuera: el ping real aparece con la ruta activada.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="59"/>
        <source>Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, então não há o &quot;sem rota&quot;.</source>
        <translation>&apos;Con ruta&apos; es el ping real, medido en el tráfico del juego. Este servidor no responde a pings directos, así que no hay &apos;sin ruta&apos;.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="61"/>
        <source>Com rota é uma estimativa pelo tempo de resposta do servidor (ele não responde a ping direto).</source>
        <translation>&apos;Con ruta&apos; es una estimación por el tiempo de respuesta del servidor (no responde a pings directos).</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="62"/>
        <source>O servidor %1 não responde a ping direto: sem comparação.</source>
        <translation>El servidor %1 no responde a pings directos: sin comparación.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="65"/>
        <source>O servidor atual ainda não passa pela rota.</source>
        <translation>El servidor actual aún no pasa por la ruta.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="67"/>
        <source>Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação.</source>
        <translation>&apos;Con ruta&apos; es una estimación por el tiempo de respuesta del servidor: aún sin comparación.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="69"/>
        <source>Com rota e sem rota dão praticamente o mesmo ping para este servidor (diferença dentro da oscilação normal).</source>
        <translation>Con y sin ruta dan prácticamente el mismo ping a este servidor (la diferencia está dentro de la oscilación normal).</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="70"/>
        <source>Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não muda o ping aqui.</source>
        <translation>Con y sin ruta dan prácticamente el mismo ping a este servidor: la ruta no cambia el ping aquí.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="72"/>
        <source>Sem rota está %1 ms mais rápido para este servidor: desligue ou escolha outra rota.</source>
        <translation>Sin ruta está %1 ms más rápido para este servidor: desactívala o elige otra ruta.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="73"/>
        <source>Sem rota já está %1 ms mais rápido para este servidor: não precisa ligar a rota.</source>
        <translation>Sin ruta ya está %1 ms más rápido para este servidor: no hace falta activar la ruta.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="75"/>
        <source>Medido até o servidor da sua última chamada (%1). Ao ligar a rota, vale o da chamada atual.</source>
        <translation>Medido hasta el servidor de tu última llamada (%1). Al activar la ruta, cuenta el de la llamada actual.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="77"/>
        <source>Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.</source>
        <translation>&apos;Con ruta&apos; es la estimación de la ruta elegida; al activarla, pasa a ser el medido.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="79"/>
        <source>Com rota é o ping real, medido no tráfego do jogo.</source>
        <translation>&apos;Con ruta&apos; es el ping real, medido en el tráfico del juego.</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="173"/>
        <source>SEM ROTA</source>
        <translation>SIN RUTA</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="189"/>
        <source>COM ROTA</source>
        <translation>CON RUTA</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="189"/>
        <source>COM ROTA (ESTIMADO)</source>
        <translation>CON RUTA (ESTIMADO)</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="198"/>
        <source>DIFERENÇA</source>
        <translation>DIFERENCIA</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="198"/>
        <source>PERDA</source>
        <translation>PÉRDIDA</translation>
    </message>
    <message>
        <location filename="../qml/components/PingCompare.qml" line="198"/>
        <source>GANHO</source>
        <translation>GANANCIA</translation>
    </message>
</context>
<context>
    <name>TunnelPlan</name>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="20"/>
        <source>O túnel precisa de permissão de administrador.</source>
        <translation>El túnel necesita permiso de administrador.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="22"/>
        <source>Nenhum driver de captura disponível (Windows Packet Filter ou WinDivert). Reinstale o Quorvel; se o antivírus removeu o WinDivert, libere a pasta do Quorvel.</source>
        <translation>No hay ningún driver de captura disponible (Windows Packet Filter o WinDivert). Reinstala Quorvel; si el antivirus eliminó WinDivert, permite la carpeta de Quorvel.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="26"/>
        <source>O Windows Packet Filter não conseguiu ligar o filtro nas placas de rede. Reinicie o PC e conecte de novo.</source>
        <translation>Windows Packet Filter no pudo activar el filtro en los adaptadores de red. Reinicia el PC y conéctate de nuevo.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="30"/>
        <source>Não foi possível abrir a porta local que leva as conexões TCP do jogo ao relay. Verifique o firewall.</source>
        <translation>No se pudo abrir el puerto local que lleva las conexiones TCP del juego al relay. Revisa el firewall.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="33"/>
        <source>O Windows bloqueou o driver de captura. Verifique o antivírus e o isolamento de núcleo.</source>
        <translation>Windows bloqueó el driver de captura. Revisa el antivirus y el aislamiento del núcleo.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="36"/>
        <source>Não foi possível abrir o driver de captura. Outro programa de túnel pode estar em uso.</source>
        <translation>No se pudo abrir el driver de captura. Puede que otro programa de túnel esté en uso.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="39"/>
        <source>O acesso à rota venceu e não foi renovado. Confira a internet e conecte de novo.</source>
        <translation>El acceso a la ruta venció y no se renovó. Revisa tu conexión a internet y conéctate de nuevo.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="42"/>
        <source>A rota não respondeu. Tente outra rota ou confira se o firewall bloqueia o Quorvel.</source>
        <translation>La ruta no respondió. Prueba otra ruta o comprueba si el firewall bloquea Quorvel.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="44"/>
        <source>O túnel não recebeu a configuração do Quorvel. Conecte de novo.</source>
        <translation>El túnel no recibió la configuración de Quorvel. Conéctate de nuevo.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="45"/>
        <source>O túnel recusou a pasta de trabalho do Quorvel. Reinstale o Quorvel.</source>
        <translation>El túnel rechazó la carpeta de trabajo de Quorvel. Reinstala Quorvel.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="46"/>
        <source>O túnel falhou e foi encerrado. Conecte de novo.</source>
        <translation>El túnel falló y se cerró. Conéctate de nuevo.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/HelperTexts.cpp" line="49"/>
        <source>Falha ao iniciar o túnel (%1).</source>
        <translation>No se pudo iniciar el túnel (%1).</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="18"/>
        <source>Sua conta entrou em outro computador. Entre de novo para usar o Quorvel aqui.</source>
        <translation>Tu cuenta inició sesión en otro ordenador. Inicia sesión de nuevo para usar Quorvel aquí.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="19"/>
        <source>Sua sessão expirou. Entre de novo.</source>
        <translation>Tu sesión ha caducado. Inicia sesión de nuevo.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="20"/>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="21"/>
        <source>Este computador não pode usar esta conta.</source>
        <translation>Este ordenador no puede usar esta cuenta.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelDenialText.cpp" line="24"/>
        <source>Acesso às rotas recusado (%1).</source>
        <translation>Se rechazó el acceso a las rutas (%1).</translation>
    </message>
</context>
<context>
    <name>TunnelPlanner</name>
    <message>
        <location filename="../app/tunnel/TunnelPlanner.cpp" line="131"/>
        <source>Sem acesso à rota agora. Entre de novo.</source>
        <translation>Sin acceso a la ruta ahora. Inicia sesión de nuevo.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelPlanner.cpp" line="148"/>
        <source>Não foi possível obter acesso à rota agora. Tente de novo em instantes.</source>
        <translation>No se pudo obtener acceso a la ruta ahora. Inténtalo de nuevo en unos instantes.</translation>
    </message>
    <message>
        <location filename="../app/tunnel/TunnelPlanner.cpp" line="185"/>
        <source>Não foi possível obter acesso à rota para as conexões TCP do jogo.</source>
        <translation>No se pudo obtener acceso a la ruta para las conexiones TCP del juego.</translation>
    </message>
</context>
<context>
    <name>UpcomingRoute</name>
    <message>
        <location filename="../qml/components/UpcomingRoute.qml" line="81"/>
        <source>EM BREVE</source>
        <translation>PRÓXIMAMENTE</translation>
    </message>
</context>
</TS>
