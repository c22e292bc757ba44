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
    <name>RouteModel</name>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="29"/>
        <source>Estados Unidos</source>
        <translation>Estados Unidos</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="29"/>
        <source>Miami</source>
        <translation>Miami</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="30"/>
        <source>Chile</source>
        <translation>Chile</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="30"/>
        <source>Santiago</source>
        <translation>Santiago</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="31"/>
        <source>Argentina</source>
        <translation>Argentina</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="31"/>
        <source>Buenos Aires</source>
        <translation>Buenos Aires</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="32"/>
        <source>Colômbia</source>
        <translation>Colombia</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="32"/>
        <source>Bogotá</source>
        <translation>Bogotá</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="33"/>
        <source>Peru</source>
        <translation>Perú</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="33"/>
        <source>Lima</source>
        <translation>Lima</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="34"/>
        <source>México</source>
        <translation>México</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="34"/>
        <source>Cidade do México</source>
        <translation>Ciudad de México</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="35"/>
        <source>Canadá</source>
        <translation>Canadá</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="35"/>
        <source>Toronto</source>
        <translation>Toronto</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="36"/>
        <source>Portugal</source>
        <translation>Portugal</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="36"/>
        <source>Lisboa</source>
        <translation>Lisboa</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="37"/>
        <source>Espanha</source>
        <translation>España</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="37"/>
        <source>Madri</source>
        <translation>Madrid</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="38"/>
        <source>Alemanha</source>
        <translation>Alemania</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="38"/>
        <source>Frankfurt</source>
        <translation>Fráncfort</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="39"/>
        <source>Reino Unido</source>
        <translation>Reino Unido</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="39"/>
        <source>Londres</source>
        <translation>Londres</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="40"/>
        <source>França</source>
        <translation>Francia</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="40"/>
        <source>Paris</source>
        <translation>París</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="41"/>
        <source>Japão</source>
        <translation>Japón</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="41"/>
        <source>Tóquio</source>
        <translation>Tokio</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="42"/>
        <source>Singapura</source>
        <translation>Singapur</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="43"/>
        <source>Austrália</source>
        <translation>Australia</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="43"/>
        <source>Sydney</source>
        <translation>Sídney</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="44"/>
        <source>África do Sul</source>
        <translation>Sudáfrica</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="44"/>
        <source>Joanesburgo</source>
        <translation>Johannesburgo</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="45"/>
        <source>Emirados Árabes Unidos</source>
        <translation>Emiratos Árabes Unidos</translation>
    </message>
    <message>
        <location filename="../app/tunnel/RouteModel.cpp" line="45"/>
        <source>Dubai</source>
        <translation>Dubái</translation>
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
</TS>
