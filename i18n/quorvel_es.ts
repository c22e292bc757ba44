<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_419" sourcelanguage="pt_BR">
<context>
    <name>Main</name>
    <message>
        <source>Entre na sua conta para continuar.</source>
        <translation>Inicia sesión en tu cuenta para continuar.</translation>
    </message>
    <message>
        <source>Conectando...</source>
        <translation>Conectando...</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Senha</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Aguarde...</source>
        <translation>Espera...</translation>
    </message>
    <message>
        <source>Entrar</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>Conectado como %1</source>
        <translation>Sesión iniciada como %1</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Cerrar sesión</translation>
    </message>
</context>
<context>
    <name>Countries</name>
    <message>
        <source>América do Sul</source>
        <translation>Sudamérica</translation>
    </message>
    <message>
        <source>América do Norte</source>
        <translation>Norteamérica</translation>
    </message>
    <message>
        <source>América Central</source>
        <translation>Centroamérica</translation>
    </message>
    <message>
        <source>Europa</source>
        <translation>Europa</translation>
    </message>
    <message>
        <source>Ásia</source>
        <translation>Asia</translation>
    </message>
    <message>
        <source>Oceania</source>
        <translation>Oceanía</translation>
    </message>
    <message>
        <source>África</source>
        <translation>África</translation>
    </message>
    <message>
        <source>Oriente Médio</source>
        <translation>Oriente Medio</translation>
    </message>
</context>
<context>
    <name>GameRegions</name>
    <message>
        <source>Brasil · São Paulo</source>
        <translation>Brasil · São Paulo</translation>
    </message>
    <message>
        <source>Chile · Santiago</source>
        <translation>Chile · Santiago</translation>
    </message>
    <message>
        <source>México · Cidade do México</source>
        <translation>México · Ciudad de México</translation>
    </message>
    <message>
        <source>EUA · Miami</source>
        <translation>EE. UU. · Miami</translation>
    </message>
    <message>
        <source>EUA Leste · Virgínia</source>
        <translation>EE. UU. Este · Virginia</translation>
    </message>
    <message>
        <source>EUA Central · Chicago</source>
        <translation>EE. UU. Central · Chicago</translation>
    </message>
    <message>
        <source>EUA Central · Dallas</source>
        <translation>EE. UU. Central · Dallas</translation>
    </message>
    <message>
        <source>EUA Oeste · Los Angeles</source>
        <translation>EE. UU. Oeste · Los Ángeles</translation>
    </message>
    <message>
        <source>EUA Oeste · Seattle</source>
        <translation>EE. UU. Oeste · Seattle</translation>
    </message>
    <message>
        <source>Europa · Londres</source>
        <translation>Europa · Londres</translation>
    </message>
    <message>
        <source>Europa · Paris</source>
        <translation>Europa · París</translation>
    </message>
    <message>
        <source>Europa · Frankfurt</source>
        <translation>Europa · Fráncfort</translation>
    </message>
    <message>
        <source>Europa · Amsterdã</source>
        <translation>Europa · Ámsterdam</translation>
    </message>
    <message>
        <source>Europa · Madri</source>
        <translation>Europa · Madrid</translation>
    </message>
    <message>
        <source>Ásia · Tóquio</source>
        <translation>Asia · Tokio</translation>
    </message>
    <message>
        <source>Ásia · Seul</source>
        <translation>Asia · Seúl</translation>
    </message>
    <message>
        <source>Ásia · Singapura</source>
        <translation>Asia · Singapur</translation>
    </message>
    <message>
        <source>Oceania · Sydney</source>
        <translation>Oceanía · Sídney</translation>
    </message>
</context>
<context>
    <name>AuthController</name>
    <message>
        <source>Sem conexão com o servidor. Verifique a internet e tente de novo.</source>
        <translation>No hay conexión con el servidor. Revisa tu conexión a internet e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Codigo incorreto.</source>
        <translation>Código incorrecto.</translation>
    </message>
    <message>
        <source>Falha ao entrar.</source>
        <translation>No se pudo iniciar sesión.</translation>
    </message>
    <message>
        <source>Falha ao registrar.</source>
        <translation>No se pudo completar el registro.</translation>
    </message>
    <message>
        <source>Não foi possível trocar a senha agora.</source>
        <translation>No se pudo cambiar la contraseña ahora.</translation>
    </message>
    <message>
        <source>Senha alterada. Os outros aparelhos saíram da conta.</source>
        <translation>Contraseña cambiada. Se cerró la sesión en tus otros dispositivos.</translation>
    </message>
    <message>
        <source>Sua conta foi aberta em outro computador.</source>
        <translation>Tu cuenta se abrió en otra computadora.</translation>
    </message>
    <message>
        <source>Sua sessão expirou. Entre de novo.</source>
        <translation>Tu sesión expiró. Inicia sesión de nuevo.</translation>
    </message>
    <message>
        <source>Você saiu da conta em todos os aparelhos.</source>
        <translation>Cerraste sesión en todos los dispositivos.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o navegador agora.</source>
        <translation>No se pudo abrir el navegador ahora.</translation>
    </message>
    <message>
        <source>Resposta inválida do servidor.</source>
        <translation>Respuesta no válida del servidor.</translation>
    </message>
    <message>
        <source>Não foi possível entrar. Tente de novo.</source>
        <translation>No se pudo iniciar sesión. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>O tempo para entrar pelo navegador acabou. Tente de novo.</source>
        <translation>Se acabó el tiempo para iniciar sesión en el navegador. Inténtalo de nuevo.</translation>
    </message>
</context>
<context>
    <name>ApiClient</name>
    <message>
        <source>Resposta do servidor grande demais.</source>
        <translation>El servidor envió una respuesta demasiado grande.</translation>
    </message>
</context>
<context>
    <name>TunnelPlan</name>
    <message>
        <source>O túnel precisa de permissão de administrador.</source>
        <translation>El túnel necesita permiso de administrador.</translation>
    </message>
    <message>
        <source>Nenhum driver de captura disponível (Windows Packet Filter ou WinDivert). Reinstale o Quorvel; se o antivírus removeu o WinDivert, libere a pasta do Quorvel.</source>
        <translation>No hay ningún driver de captura disponible (Windows Packet Filter o WinDivert). Reinstala Quorvel; si el antivirus eliminó WinDivert, permite la carpeta de Quorvel.</translation>
    </message>
    <message>
        <source>O Windows Packet Filter não conseguiu ligar o filtro nas placas de rede. Reinicie o PC e conecte de novo.</source>
        <translation>Windows Packet Filter no pudo activar el filtro en los adaptadores de red. Reinicia el PC y conéctate de nuevo.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta local que leva as conexões TCP do jogo ao relay. Verifique o firewall.</source>
        <translation>No se pudo abrir el puerto local que lleva las conexiones TCP del juego al relay. Revisa el firewall.</translation>
    </message>
    <message>
        <source>O Windows bloqueou o driver de captura. Verifique o antivírus e o isolamento de núcleo.</source>
        <translation>Windows bloqueó el driver de captura. Revisa el antivirus y el aislamiento del núcleo.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o driver de captura. Outro programa de túnel pode estar em uso.</source>
        <translation>No se pudo abrir el driver de captura. Puede que otro programa de túnel esté en uso.</translation>
    </message>
    <message>
        <source>O acesso à rota venceu e não foi renovado. Confira a internet e conecte de novo.</source>
        <translation>El acceso a la ruta venció y no se renovó. Revisa tu conexión a internet y conéctate de nuevo.</translation>
    </message>
    <message>
        <source>A rota não respondeu. Tente outra rota ou confira se o firewall bloqueia o Quorvel.</source>
        <translation>La ruta no respondió. Prueba otra ruta o comprueba si el firewall bloquea Quorvel.</translation>
    </message>
    <message>
        <source>O túnel não recebeu a configuração do Quorvel. Conecte de novo.</source>
        <translation>El túnel no recibió la configuración de Quorvel. Conéctate de nuevo.</translation>
    </message>
    <message>
        <source>O túnel recusou a pasta de trabalho do Quorvel. Reinstale o Quorvel.</source>
        <translation>El túnel rechazó la carpeta de trabajo de Quorvel. Reinstala Quorvel.</translation>
    </message>
    <message>
        <source>O túnel falhou e foi encerrado. Conecte de novo.</source>
        <translation>El túnel falló y se cerró. Conéctate de nuevo.</translation>
    </message>
    <message>
        <source>Falha ao iniciar o túnel (%1).</source>
        <translation>No se pudo iniciar el túnel (%1).</translation>
    </message>
    <message>
        <source>Sua conta entrou em outro computador. Entre de novo para usar o Quorvel aqui.</source>
        <translation>Tu cuenta inició sesión en otro ordenador. Inicia sesión de nuevo para usar Quorvel aquí.</translation>
    </message>
    <message>
        <source>Sua sessão expirou. Entre de novo.</source>
        <translation>Tu sesión ha caducado. Inicia sesión de nuevo.</translation>
    </message>
    <message>
        <source>Este computador não pode usar esta conta.</source>
        <translation>Este ordenador no puede usar esta cuenta.</translation>
    </message>
    <message>
        <source>Acesso às rotas recusado (%1).</source>
        <translation>Se rechazó el acceso a las rutas (%1).</translation>
    </message>
</context>
<context>
    <name>HelperWatch</name>
    <message>
        <source>O túnel foi encerrado.</source>
        <translation>El túnel se cerró.</translation>
    </message>
    <message>
        <source>O túnel parou de responder.</source>
        <translation>El túnel dejó de responder.</translation>
    </message>
</context>
<context>
    <name>TunnelPlanner</name>
    <message>
        <source>Sem acesso à rota agora. Entre de novo.</source>
        <translation>Sin acceso a la ruta ahora. Inicia sesión de nuevo.</translation>
    </message>
    <message>
        <source>Não foi possível obter acesso à rota agora. Tente de novo em instantes.</source>
        <translation>No se pudo obtener acceso a la ruta ahora. Inténtalo de nuevo en unos instantes.</translation>
    </message>
    <message>
        <source>Não foi possível obter acesso à rota para as conexões TCP do jogo.</source>
        <translation>No se pudo obtener acceso a la ruta para las conexiones TCP del juego.</translation>
    </message>
</context>
</TS>
