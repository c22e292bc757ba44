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
    <name>CrashReports</name>
    <message>
        <location filename="../app/support/CrashReports.cpp" line="106"/>
        <source>Enviando...</source>
        <translation>Enviando...</translation>
    </message>
    <message numerus="yes">
        <location filename="../app/support/CrashReports.cpp" line="131"/>
        <source>%n relatório(s) enviado(s).</source>
        <translation>
            <numerusform>%n informe enviado.</numerusform>
            <numerusform>%n informes enviados.</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../app/support/CrashReports.cpp" line="145"/>
        <source>O servidor ainda não aceita relatórios de falha.</source>
        <translation>El servidor aún no acepta informes de fallos.</translation>
    </message>
    <message>
        <location filename="../app/support/CrashReports.cpp" line="146"/>
        <source>Não foi possível enviar: %1</source>
        <translation>No se pudo enviar: %1</translation>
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
    <name>UpdateController</name>
    <message>
        <location filename="../app/support/SignedManifest.cpp" line="46"/>
        <source>Manifesto de atualização sem assinatura. Nada foi instalado.</source>
        <translation>Manifiesto de actualización sin firma. No se instaló nada.</translation>
    </message>
    <message>
        <location filename="../app/support/SignedManifest.cpp" line="53"/>
        <source>A assinatura do manifesto de atualização não confere. Nada foi instalado.</source>
        <translation>La firma del manifiesto de actualización no coincide. No se instaló nada.</translation>
    </message>
    <message>
        <location filename="../app/support/SignedManifest.cpp" line="59"/>
        <source>Manifesto de atualização inválido.</source>
        <translation>Manifiesto de actualización no válido.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="164"/>
        <source>Endereço de atualização inválido.</source>
        <translation>Dirección de actualización no válida.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="199"/>
        <location filename="../app/support/UpdateController.cpp" line="204"/>
        <source>Não foi possível consultar atualizações (%1).</source>
        <translation>No se pudo buscar actualizaciones (%1).</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="220"/>
        <source>Manifesto de atualização sem versão.</source>
        <translation>El manifiesto de actualización no tiene versión.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="228"/>
        <source>Manifesto de atualização incompleto (url/sha256).</source>
        <translation>Manifiesto de actualización incompleto (url/sha256).</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="286"/>
        <source>Não foi possível criar a pasta da atualização.</source>
        <translation>No se pudo crear la carpeta de la actualización.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="295"/>
        <source>Não foi possível gravar o instalador em %1.</source>
        <translation>No se pudo guardar el instalador en %1.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="372"/>
        <source>Falha ao baixar a atualização (%1).</source>
        <translation>Error al descargar la actualización (%1).</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="378"/>
        <location filename="../app/support/UpdateController.cpp" line="420"/>
        <source>O instalador baixado não confere com o esperado. Nada foi instalado.</source>
        <translation>El instalador descargado no coincide con lo esperado. No se instaló nada.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="392"/>
        <source>Não foi possível preparar o instalador.</source>
        <translation>No se pudo preparar el instalador.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="410"/>
        <source>Não foi possível abrir o instalador baixado.</source>
        <translation>No se pudo abrir el instalador descargado.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="431"/>
        <source>A assinatura digital do instalador não é a do Quorvel. Nada foi instalado.</source>
        <translation>La firma digital del instalador no es la de Quorvel. No se instaló nada.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="444"/>
        <source>Instalação cancelada na janela de permissão do Windows.</source>
        <translation>Instalación cancelada en la ventana de permisos de Windows.</translation>
    </message>
    <message>
        <location filename="../app/support/UpdateController.cpp" line="449"/>
        <source>Não foi possível abrir o instalador (erro %1).</source>
        <translation>No se pudo abrir el instalador (error %1).</translation>
    </message>
</context>
</TS>
