<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_419" sourcelanguage="pt_BR">
<context>
    <name>AccountPage</name>
    <message>
        <source>Minha conta</source>
        <translation>Mi cuenta</translation>
    </message>
    <message>
        <source>E-mail não verificado</source>
        <translation>Correo no verificado</translation>
    </message>
    <message>
        <source>E-mail verificado</source>
        <translation>Correo verificado</translation>
    </message>
    <message>
        <source>Duas etapas ativa</source>
        <translation>Dos pasos activada</translation>
    </message>
    <message>
        <source>Duas etapas desligada</source>
        <translation>Dos pasos desactivada</translation>
    </message>
    <message>
        <source>Membro desde</source>
        <translation>Miembro desde</translation>
    </message>
    <message>
        <source>ID da conta</source>
        <translation>ID de la cuenta</translation>
    </message>
    <message>
        <source>SESSÕES</source>
        <translation>SESIONES</translation>
    </message>
    <message>
        <source>conexões pelo Quorvel</source>
        <translation>conexiones por Quorvel</translation>
    </message>
    <message>
        <source>TEMPO COM ROTA</source>
        <translation>TIEMPO CON RUTA</translation>
    </message>
    <message>
        <source>somando todas as sessões</source>
        <translation>sumando todas las sesiones</translation>
    </message>
    <message>
        <source>PING MÉDIO</source>
        <translation>PING PROMEDIO</translation>
    </message>
    <message>
        <source>média das sessões</source>
        <translation>promedio de las sesiones</translation>
    </message>
    <message>
        <source>JOGO MAIS USADO</source>
        <translation>JUEGO MÁS USADO</translation>
    </message>
    <message>
        <source>nenhuma sessão ainda</source>
        <translation>ninguna sesión todavía</translation>
    </message>
    <message>
        <source>1 sessão</source>
        <translation>1 sesión</translation>
    </message>
    <message>
        <source>%1 sessões</source>
        <translation>%1 sesiones</translation>
    </message>
    <message>
        <source>SEGURANÇA</source>
        <translation>SEGURIDAD</translation>
    </message>
    <message>
        <source>Senha</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Ao trocar, os outros aparelhos saem da conta.</source>
        <translation>Al cambiarla, los otros dispositivos salen de la cuenta.</translation>
    </message>
    <message>
        <source>Trocar senha</source>
        <translation>Cambiar contraseña</translation>
    </message>
    <message>
        <source>Verificação em duas etapas</source>
        <translation>Verificación en dos pasos</translation>
    </message>
    <message>
        <source>Ativa: o login pede o código do autenticador.</source>
        <translation>Activada: el inicio de sesión pide el código del autenticador.</translation>
    </message>
    <message>
        <source>Proteja a conta com um código do autenticador.</source>
        <translation>Protege tu cuenta con un código del autenticador.</translation>
    </message>
    <message>
        <source>Configurar no site</source>
        <translation>Configurar en el sitio</translation>
    </message>
    <message>
        <source>Sessões abertas</source>
        <translation>Sesiones abiertas</translation>
    </message>
    <message>
        <source>Clique de novo para confirmar.</source>
        <translation>Haz clic de nuevo para confirmar.</translation>
    </message>
    <message>
        <source>Sai da conta neste e em todos os outros aparelhos.</source>
        <translation>Cierra la sesión en este y en todos los demás dispositivos.</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Sair de tudo</source>
        <translation>Cerrar todas</translation>
    </message>
    <message>
        <source>Sair da conta</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>NO SITE DO QUORVEL</source>
        <translation>EN EL SITIO DE QUORVEL</translation>
    </message>
    <message>
        <source>Indique e ganhe</source>
        <translation>Recomienda y gana</translation>
    </message>
    <message>
        <source>Seu link de indicação e as comissões</source>
        <translation>Tu enlace de referido y las comisiones</translation>
    </message>
    <message>
        <source>Configurações da conta</source>
        <translation>Configuración de la cuenta</translation>
    </message>
    <message>
        <source>Nome, e-mail e recuperação de senha</source>
        <translation>Nombre, correo y recuperación de contraseña</translation>
    </message>
    <message>
        <source>Versão %1 · nova versão %2 disponível</source>
        <translation>Versión %1 · nueva versión %2 disponible</translation>
    </message>
    <message>
        <source>Quorvel versão %1</source>
        <translation>Quorvel versión %1</translation>
    </message>
    <message>
        <source>Atualizar agora</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>Procurar atualização</source>
        <translation>Buscar actualización</translation>
    </message>
    <message>
        <source>Use pelo menos 8 caracteres. Os outros aparelhos vão sair da conta.</source>
        <translation>Usa al menos 8 caracteres. Los otros dispositivos saldrán de la cuenta.</translation>
    </message>
    <message>
        <source>Senha atual</source>
        <translation>Contraseña actual</translation>
    </message>
    <message>
        <source>Nova senha</source>
        <translation>Nueva contraseña</translation>
    </message>
    <message>
        <source>Repita a nova senha</source>
        <translation>Repite la nueva contraseña</translation>
    </message>
    <message>
        <source>As senhas novas não são iguais.</source>
        <translation>Las contraseñas nuevas no coinciden.</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Salvando…</source>
        <translation>Guardando…</translation>
    </message>
    <message>
        <source>Salvar senha</source>
        <translation>Guardar contraseña</translation>
    </message>
    <message>
        <source>Não foi possível abrir um navegador</source>
        <translation>No se pudo abrir un navegador</translation>
    </message>
    <message>
        <source>Abra este endereço em um navegador para continuar no site do Quorvel.</source>
        <translation>Abre esta dirección en un navegador para continuar en el sitio de Quorvel.</translation>
    </message>
</context>
<context>
    <name>AddressCopy</name>
    <message>
        <source>Endereço do site</source>
        <translation>Dirección del sitio</translation>
    </message>
    <message>
        <source>Copiado</source>
        <translation>Copiado</translation>
    </message>
    <message>
        <source>Copiar</source>
        <translation>Copiar</translation>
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
    <name>AutoConnect</name>
    <message>
        <source>Sem rota: direto %1 ms, melhor rota %2 ms</source>
        <translation>Sin ruta: directo %1 ms, mejor ruta %2 ms</translation>
    </message>
    <message>
        <source>A rota estava deixando %1 mais lento (%2 ms contra %3 ms direto): desligada.</source>
        <translation>La ruta estaba haciendo %1 más lento (%2 ms contra %3 ms directo): desactivada.</translation>
    </message>
</context>
<context>
    <name>BoostController</name>
    <message>
        <source>%1 de %2 programas</source>
        <translation>%1 de %2 programas</translation>
    </message>
    <message>
        <source>%1 liberados</source>
        <translation>%1 liberados</translation>
    </message>
    <message>
        <source>Memória já estava enxuta</source>
        <translation>La memoria ya estaba ligera</translation>
    </message>
    <message>
        <source>Não foi possível preparar a limpeza profunda.</source>
        <translation>No se pudo preparar la limpieza profunda.</translation>
    </message>
    <message>
        <source>sem resposta</source>
        <translation>sin respuesta</translation>
    </message>
    <message>
        <source>%1 programas</source>
        <translation>%1 programas</translation>
    </message>
    <message>
        <source>lista de espera</source>
        <translation>lista de espera</translation>
    </message>
    <message>
        <source>cache de arquivos</source>
        <translation>caché de archivos</translation>
    </message>
    <message>
        <source>Limpeza profunda cancelada (precisa da permissão de administrador).</source>
        <translation>Limpieza profunda cancelada (necesita permiso de administrador).</translation>
    </message>
    <message>
        <source>%1 acalmados</source>
        <translation>%1 calmados</translation>
    </message>
    <message>
        <source>Ativo</source>
        <translation>Activo</translation>
    </message>
    <message>
        <source>Já estava</source>
        <translation>Ya estaba</translation>
    </message>
    <message>
        <source>Prioridade alta</source>
        <translation>Prioridad alta</translation>
    </message>
    <message>
        <source>Sem economia de energia</source>
        <translation>Sin ahorro de energía</translation>
    </message>
    <message>
        <source>Apps em segundo plano</source>
        <translation>Apps en segundo plano</translation>
    </message>
    <message>
        <source>Núcleos de desempenho</source>
        <translation>Núcleos de rendimiento</translation>
    </message>
    <message>
        <source>Analisando...</source>
        <translation>Analizando...</translation>
    </message>
    <message>
        <source>%1 podem ser apagados</source>
        <translation>%1 se pueden borrar</translation>
    </message>
    <message>
        <source>Limpando...</source>
        <translation>Limpiando...</translation>
    </message>
    <message>
        <source>%1 apagados</source>
        <translation>%1 borrados</translation>
    </message>
    <message>
        <source> · %1 em uso ficaram</source>
        <translation> · %1 en uso se quedaron</translation>
    </message>
    <message>
        <source>1 arquivo (menos de 1 MB)</source>
        <translation>1 archivo (menos de 1 MB)</translation>
    </message>
    <message>
        <source>%1 arquivos (menos de 1 MB)</source>
        <translation>%1 archivos (menos de 1 MB)</translation>
    </message>
    <message>
        <source>não foi possível: requer administrador</source>
        <translation>no fue posible: requiere administrador</translation>
    </message>
    <message>
        <source>Memória não liberada</source>
        <translation>Memoria no liberada</translation>
    </message>
    <message>
        <source>Linux recusou</source>
        <translation>Linux lo rechazó</translation>
    </message>
    <message>
        <source>Perfil de desempenho</source>
        <translation>Perfil de rendimiento</translation>
    </message>
    <message>
        <source>Indisponível: o gamemode não está instalado ou não responde</source>
        <translation>No disponible: gamemode no está instalado o no responde</translation>
    </message>
    <message>
        <source>Ativo: o gamemoded cuida do jogo aberto</source>
        <translation>Activo: gamemoded se ocupa del juego abierto</translation>
    </message>
    <message>
        <source>O gamemoded recusou o jogo aberto</source>
        <translation>gamemoded rechazó el juego abierto</translation>
    </message>
    <message>
        <source>O gamemoded ajusta o sistema enquanto o jogo roda</source>
        <translation>gamemoded ajusta el sistema mientras el juego corre</translation>
    </message>
    <message>
        <source>Indisponível neste sistema</source>
        <translation>No disponible en este sistema</translation>
    </message>
    <message>
        <source>gamemoded recusou</source>
        <translation>gamemoded lo rechazó</translation>
    </message>
    <message>
        <source>Modo de jogo (GameMode)</source>
        <translation>Modo de juego (GameMode)</translation>
    </message>
    <message>
        <source>Limpeza profunda cancelada: a senha de administrador não foi aceita. Tente de novo.</source>
        <translation>Limpieza profunda cancelada: la contraseña de administrador no fue aceptada. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Limpeza profunda cancelada: nenhum pedido de permissão de administrador pôde ser mostrado, pois falta um agente de autenticação do polkit nesta sessão.</source>
        <translation>Limpieza profunda cancelada: no se pudo mostrar ninguna solicitud de permiso de administrador, porque falta un agente de autenticación de polkit en esta sesión.</translation>
    </message>
    <message>
        <source>Limpeza profunda cancelada: o pedido de permissão de administrador falhou (%1).</source>
        <translation>Limpieza profunda cancelada: la solicitud de permiso de administrador falló (%1).</translation>
    </message>
</context>
<context>
    <name>BoostPage</name>
    <message>
        <source>Automática</source>
        <translation>Automática</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Profunda</source>
        <translation>Profunda</translation>
    </message>
    <message>
        <source>Nenhum jogo aberto</source>
        <translation>Ningún juego abierto</translation>
    </message>
    <message>
        <source>Abra um jogo do catálogo</source>
        <translation>Abre un juego del catálogo</translation>
    </message>
    <message>
        <source>Boost desligado</source>
        <translation>Boost apagado</translation>
    </message>
    <message>
        <source>Boost</source>
        <translation>Boost</translation>
    </message>
    <message>
        <source>Libera memória, dá prioridade ao jogo aberto e limpa o que o PC acumula.</source>
        <translation>Libera memoria, da prioridad al juego abierto y limpia lo que la PC acumula.</translation>
    </message>
    <message>
        <source>Memória</source>
        <translation>Memoria</translation>
    </message>
    <message>
        <source>Esvazia a memória parada dos programas. O jogo e o anticheat nunca são tocados.</source>
        <translation>Vacía la memoria inactiva de los programas. El juego y el anticheat nunca se tocan.</translation>
    </message>
    <message>
        <source>%1 de %2 GB</source>
        <translation>%1 de %2 GB</translation>
    </message>
    <message>
        <source>Liberando...</source>
        <translation>Liberando...</translation>
    </message>
    <message>
        <source>Liberar memória</source>
        <translation>Liberar memoria</translation>
    </message>
    <message>
        <source>Limpeza profunda</source>
        <translation>Limpieza profunda</translation>
    </message>
    <message>
        <source>Limpar sozinho</source>
        <translation>Limpiar solo</translation>
    </message>
    <message>
        <source>Quando a memória passar do limite (no máximo a cada 5 min)</source>
        <translation>Cuando la memoria pase del límite (como máximo cada 5 min)</translation>
    </message>
    <message>
        <source>HISTÓRICO</source>
        <translation>HISTORIAL</translation>
    </message>
    <message>
        <source>Nenhuma limpeza ainda</source>
        <translation>Ninguna limpieza todavía</translation>
    </message>
    <message>
        <source>Boost do jogo</source>
        <translation>Boost del juego</translation>
    </message>
    <message>
        <source>Liga sozinho quando o jogo abre e desfaz tudo quando ele fecha.</source>
        <translation>Se enciende solo cuando el juego abre y deshace todo cuando se cierra.</translation>
    </message>
    <message>
        <source>Prioridade alta para o jogo</source>
        <translation>Prioridad alta para el juego</translation>
    </message>
    <message>
        <source>O processador atende o jogo antes dos outros programas</source>
        <translation>El procesador atiende al juego antes que a los otros programas</translation>
    </message>
    <message>
        <source>Sem economia de energia</source>
        <translation>Sin ahorro de energía</translation>
    </message>
    <message>
        <source>Liberar memória ao abrir o jogo</source>
        <translation>Liberar memoria al abrir el juego</translation>
    </message>
    <message>
        <source>Acalmar apps em segundo plano</source>
        <translation>Calmar apps en segundo plano</translation>
    </message>
    <message>
        <source>Navegador, launchers e afins com prioridade baixa (Discord e OBS ficam de fora)</source>
        <translation>Navegador, launchers y similares con prioridad baja (Discord y OBS quedan fuera)</translation>
    </message>
    <message>
        <source>Preferir núcleos de desempenho</source>
        <translation>Preferir núcleos de rendimiento</translation>
    </message>
    <message>
        <source>Processadores Intel híbridos (núcleos P e E)</source>
        <translation>Procesadores Intel híbridos (núcleos P y E)</translation>
    </message>
    <message>
        <source>Limpeza do PC</source>
        <translation>Limpieza de la PC</translation>
    </message>
    <message>
        <source>Arquivos que os programas refazem sozinhos. Senhas, favoritos e histórico ficam.</source>
        <translation>Archivos que los programas rehacen solos. Las contraseñas, los favoritos y el historial se quedan.</translation>
    </message>
    <message>
        <source>Analisando...</source>
        <translation>Analizando...</translation>
    </message>
    <message>
        <source>Analisar</source>
        <translation>Analizar</translation>
    </message>
    <message>
        <source>Limpando...</source>
        <translation>Limpiando...</translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>O Linux não freia um programa sozinho; o clock segue o perfil de energia</source>
        <translation>Linux no frena un programa por sí solo; la frecuencia sigue el perfil de energía</translation>
    </message>
    <message>
        <source>Perfil de desempenho</source>
        <translation>Perfil de rendimiento</translation>
    </message>
    <message>
        <source>Só enquanto joga; o perfil anterior volta depois</source>
        <translation>Solo mientras juegas; el perfil anterior vuelve después</translation>
    </message>
    <message>
        <source>Linux para jogos</source>
        <translation>Linux para juegos</translation>
    </message>
    <message>
        <source>Vale só enquanto o jogo roda; nada fica mudado depois.</source>
        <translation>Vale solo mientras el juego corre; nada queda cambiado después.</translation>
    </message>
    <message>
        <source>Modo de jogo (GameMode)</source>
        <translation>Modo de juego (GameMode)</translation>
    </message>
    <message>
        <source>Gravação em segundo plano</source>
        <translation>Grabación en segundo plano</translation>
    </message>
    <message>
        <source>Não existe neste sistema: o Linux não grava o jogo por conta própria</source>
        <translation>No existe en este sistema: Linux no graba tu juego por su cuenta</translation>
    </message>
    <message>
        <source>Aplicando o boost...</source>
        <translation>Aplicando el boost...</translation>
    </message>
    <message>
        <source>Nenhum ajuste em vigor</source>
        <translation>Ningún ajuste en vigor</translation>
    </message>
    <message>
        <source>Ativo: %1 de %2 ajustes em vigor</source>
        <translation>Activo: %1 de %2 ajustes en vigor</translation>
    </message>
    <message>
        <source>Sem permissão para liberar</source>
        <translation>Sin permiso para liberar</translation>
    </message>
    <message>
        <source>Sem permissão para liberar a memória de outros programas: só a limpeza profunda, que pede a senha de administrador</source>
        <translation>Sin permiso para liberar la memoria de otros programas: solo la limpieza profunda, que pide la contraseña de administrador</translation>
    </message>
    <message>
        <source>Indisponível neste sistema: não há perfis de energia (power-profiles-daemon) nem governador de CPU para trocar</source>
        <translation>No disponible en este sistema: no hay perfiles de energía (power-profiles-daemon) ni gobernador de CPU que cambiar</translation>
    </message>
    <message>
        <source>Indisponível neste sistema: todos os núcleos do processador são do mesmo tipo</source>
        <translation>No disponible en este sistema: todos los núcleos del procesador son del mismo tipo</translation>
    </message>
</context>
<context>
    <name>BrowserLogin</name>
    <message>
        <source>Google</source>
        <translation>Google</translation>
    </message>
    <message>
        <source>Discord</source>
        <translation>Discord</translation>
    </message>
    <message>
        <source>ou com e-mail</source>
        <translation>o con correo</translation>
    </message>
</context>
<context>
    <name>BugReporter</name>
    <message>
        <source>Conte um pouco mais (pelo menos 10 letras).</source>
        <translation>Cuéntanos un poco más (al menos 10 letras).</translation>
    </message>
    <message>
        <source>Não foi possível enviar agora.</source>
        <translation>No se pudo enviar ahora.</translation>
    </message>
    <message>
        <source>Sem conexão com o servidor. Tente de novo em instantes.</source>
        <translation>Sin conexión con el servidor. Inténtalo de nuevo en unos instantes.</translation>
    </message>
</context>
<context>
    <name>CaptureController</name>
    <message>
        <source>sluicer nao encontrado. Reinstale o Quorvel.</source>
        <translation>No se encontró sluicer. Reinstala Quorvel.</translation>
    </message>
    <message>
        <source>Camada de captura ausente (iptables NFQUEUE / TUN). Instale o que falta e reinstale o Quorvel.</source>
        <translation>Falta la capa de captura (iptables NFQUEUE / TUN). Instala lo que falta y reinstala Quorvel.</translation>
    </message>
    <message>
        <source>O servidor enviou uma rota sem endereço ou porta válidos.</source>
        <translation>El servidor envió una ruta sin dirección o puerto válidos.</translation>
    </message>
    <message>
        <source>Sem acesso à rota agora (ingresso ausente ou vencido). Conecte de novo.</source>
        <translation>Sin acceso a la ruta ahora (ticket ausente o vencido). Conéctate de nuevo.</translation>
    </message>
    <message>
        <source>Nenhum range de portas para capturar.</source>
        <translation>Ningún rango de puertos para capturar.</translation>
    </message>
    <message>
        <source>Sem acesso à rota para as conexões TCP do jogo agora. Conecte de novo.</source>
        <translation>Sin acceso a la ruta para las conexiones TCP del juego ahora. Conéctate de nuevo.</translation>
    </message>
    <message>
        <source>A porta local %1, usada para levar as conexões TCP do jogo ao relay, está ocupada por outro programa.</source>
        <translation>El puerto local %1, usado para llevar las conexiones TCP del juego al relay, está ocupado por otro programa.</translation>
    </message>
    <message>
        <source>Não foi possível criar a pasta de trabalho do Quorvel em %1.</source>
        <translation>No se pudo crear la carpeta de trabajo de Quorvel en %1.</translation>
    </message>
    <message>
        <source>Não foi possível criar os arquivos do túnel em %1.</source>
        <translation>No se pudieron crear los archivos del túnel en %1.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o canal com o túnel.</source>
        <translation>No se pudo abrir el canal con el túnel.</translation>
    </message>
    <message>
        <source>Falha ao iniciar o tunel.</source>
        <translation>Error al iniciar el túnel.</translation>
    </message>
    <message>
        <source>O helper nao respondeu READY a tempo.</source>
        <translation>El helper no respondió READY a tiempo.</translation>
    </message>
    <message>
        <source>Permissão de administrador recusada. O túnel não foi ligado.</source>
        <translation>Permiso de administrador rechazado. El túnel no se activó.</translation>
    </message>
    <message>
        <source>Nao foi possivel executar o helper.</source>
        <translation>No se pudo ejecutar el helper.</translation>
    </message>
    <message>
        <source>Helper encerrou durante a inicializacao (codigo %1).</source>
        <translation>El helper terminó durante el inicio (código %1).</translation>
    </message>
    <message>
        <source>O túnel caiu (código %1).</source>
        <translation>El túnel se cayó (código %1).</translation>
    </message>
    <message>
        <source>O túnel não recebeu a configuração do Quorvel. Conecte de novo.</source>
        <translation>El túnel no recibió la configuración de Quorvel. Conéctate de nuevo.</translation>
    </message>
    <message>
        <source>O túnel foi encerrado.</source>
        <translation>El túnel se cerró.</translation>
    </message>
    <message>
        <source>O jogo já estava conectado quando o túnel ligou, e essa conexão continua direta. Volte à tela de login do jogo e entre de novo para ele passar pela rota.</source>
        <translation>El juego ya estaba conectado cuando el túnel se activó, y esa conexión sigue directa. Vuelve a la pantalla de inicio de sesión del juego y entra de nuevo para que pase por la ruta.</translation>
    </message>
    <message>
        <source>A conexão antiga do jogo foi encerrada para ele entrar na rota. Entre de novo no jogo: a nova conexão já passa pela rota.</source>
        <translation>La conexión antigua del juego se cerró para que entre en la ruta. Entra de nuevo en el juego: la nueva conexión ya pasa por la ruta.</translation>
    </message>
    <message>
        <source>O jogo está conectado pela rota (1 conexão TCP).</source>
        <translation>El juego está conectado por la ruta (1 conexión TCP).</translation>
    </message>
    <message>
        <source>O jogo está conectado pela rota (%1 conexões TCP).</source>
        <translation>El juego está conectado por la ruta (%1 conexiones TCP).</translation>
    </message>
    <message>
        <source>As conexões do jogo não chegaram ao relay. Confira se o firewall libera o Quorvel e tente outra rota.</source>
        <translation>Las conexiones del juego no llegaron al relay. Comprueba que el firewall permite Quorvel y prueba otra ruta.</translation>
    </message>
    <message>
        <source>O sluicer instalado não é confiável: %1 pode ser trocado por outro usuário além do administrador (root). Reinstale o Quorvel.</source>
        <translation>El sluicer instalado no es de confianza: %1 podría ser reemplazado por un usuario distinto del administrador (root). Reinstala Quorvel.</translation>
    </message>
    <message>
        <source>Nenhum pedido de permissão de administrador pôde ser mostrado: falta um agente de autenticação do polkit. Instale um (por exemplo, o pacote lxpolkit), entre de novo na sessão do computador e conecte. O túnel não foi ligado.</source>
        <translation>No se pudo mostrar ninguna solicitud de permiso de administrador: falta un agente de autenticación de polkit. Instala uno (por ejemplo, el paquete lxpolkit), vuelve a iniciar la sesión del equipo y conecta. El túnel no se activó.</translation>
    </message>
    <message>
        <source>A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado.</source>
        <translation>La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó.</translation>
    </message>
    <message>
        <source>O pedido de permissão de administrador falhou (%1). O túnel não foi ligado.</source>
        <translation>La solicitud de permiso de administrador falló (%1). El túnel no se activó.</translation>
    </message>
</context>
<context>
    <name>CloseDialog</name>
    <message>
        <source>Fechar o Quorvel?</source>
        <translation>¿Cerrar Quorvel?</translation>
    </message>
    <message>
        <source>A rota está ligada (%1). Na bandeja ela continua ligada.</source>
        <translation>La ruta está activada (%1). En la bandeja sigue activada.</translation>
    </message>
    <message>
        <source>Na bandeja o app continua aberto, pronto para ligar a rota quando o jogo abrir.</source>
        <translation>En la bandeja la app sigue abierta, lista para activar la ruta cuando se abra el juego.</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Minimizar para a bandeja</source>
        <translation>Minimizar a la bandeja</translation>
    </message>
    <message>
        <source>Fechar o app</source>
        <translation>Cerrar la app</translation>
    </message>
    <message>
        <source>Desliga a rota e encerra o Quorvel.</source>
        <translation>Desactiva la ruta y cierra Quorvel.</translation>
    </message>
    <message>
        <source>Encerra o Quorvel; nada conecta sozinho até abrir de novo.</source>
        <translation>Cierra Quorvel; nada se conecta solo hasta que lo abras de nuevo.</translation>
    </message>
    <message>
        <source>Lembrar minha escolha</source>
        <translation>Recordar mi elección</translation>
    </message>
    <message>
        <source>Não pergunta de novo. Dá para mudar em Preferências › Inicialização.</source>
        <translation>No vuelve a preguntar. Puedes cambiarlo en Preferencias › Arranque.</translation>
    </message>
    <message>
        <source>Some a janela; o ícone fica na bandeja do sistema, na área de status do painel.</source>
        <translation>La ventana se oculta; el icono queda en la bandeja del sistema, en el área de estado del panel.</translation>
    </message>
    <message>
        <source>A rota está ligada (%1). Com a janela minimizada ela continua ligada.</source>
        <translation>La ruta está activada (%1). Con la ventana minimizada sigue activada.</translation>
    </message>
    <message>
        <source>Com a janela minimizada o app continua aberto, pronto para ligar a rota quando o jogo abrir.</source>
        <translation>Con la ventana minimizada la app sigue abierta, lista para activar la ruta cuando se abra el juego.</translation>
    </message>
    <message>
        <source>Minimizar a janela</source>
        <translation>Minimizar la ventana</translation>
    </message>
    <message>
        <source>Esta área de trabalho não mostra ícones na bandeja: a janela fica minimizada no painel e o app continua aberto.</source>
        <translation>Este escritorio no muestra íconos en la bandeja: la ventana queda minimizada en el panel y la app sigue abierta.</translation>
    </message>
    <message>
        <source>O túnel da rota está ligando (%1). Na bandeja ele continua ligando.</source>
        <translation>El túnel de la ruta se está iniciando (%1). En la bandeja sigue iniciándose.</translation>
    </message>
    <message>
        <source>A rota está ligada sem túnel (%1): o jogo segue direto. Na bandeja o app continua aberto.</source>
        <translation>La ruta está activada sin túnel (%1): el juego sigue directo. En la bandeja la app sigue abierta.</translation>
    </message>
    <message>
        <source>O túnel da rota está ligando (%1). Com a janela minimizada ele continua ligando.</source>
        <translation>El túnel de la ruta se está iniciando (%1). Con la ventana minimizada sigue iniciándose.</translation>
    </message>
    <message>
        <source>A rota está ligada sem túnel (%1): o jogo segue direto. Com a janela minimizada o app continua aberto.</source>
        <translation>La ruta está activada sin túnel (%1): el juego sigue directo. Con la ventana minimizada la app sigue abierta.</translation>
    </message>
</context>
<context>
    <name>ConnectionController</name>
    <message>
        <source>Abra o jogo ou escolha um na tela Jogos antes de conectar.</source>
        <translation>Abre el juego o elige uno en la pantalla Juegos antes de conectar.</translation>
    </message>
    <message>
        <source>Abra %1 primeiro: a rota liga quando o jogo estiver aberto. Se ele já está aberto e não foi reconhecido, use Reportar → Jogo não aparece.</source>
        <translation>Abre %1 primero: la ruta se activa cuando el juego está abierto. Si ya está abierto y no fue reconocido, usa Reportar → El juego no aparece.</translation>
    </message>
    <message>
        <source>Nao foi possivel iniciar a sessao.</source>
        <translation>No se pudo iniciar la sesión.</translation>
    </message>
    <message>
        <source>%1 fechou, então a rota foi desligada. Ela liga de novo quando você abrir o jogo.</source>
        <translation>%1 se cerró, así que la ruta se desactivó. Se activa de nuevo cuando abras el juego.</translation>
    </message>
</context>
<context>
    <name>ConnectionPath</name>
    <message>
        <source>ligando o túnel...</source>
        <translation>iniciando el túnel...</translation>
    </message>
    <message>
        <source>medindo...</source>
        <translation>midiendo...</translation>
    </message>
    <message>
        <source>sem medição</source>
        <translation>sin medición</translation>
    </message>
    <message>
        <source>calculando...</source>
        <translation>calculando...</translation>
    </message>
    <message>
        <source>sem jogo</source>
        <translation>sin juego</translation>
    </message>
    <message>
        <source>sem rota</source>
        <translation>sin ruta</translation>
    </message>
    <message>
        <source>relay · %1 caminhos</source>
        <translation>relay · %1 caminos</translation>
    </message>
    <message>
        <source>relay</source>
        <translation>relay</translation>
    </message>
    <message>
        <source>última chamada</source>
        <translation>última llamada</translation>
    </message>
    <message>
        <source>%1/%2 rotas em uso</source>
        <translation>%1/%2 rutas en uso</translation>
    </message>
    <message>
        <source>rota em uso por %1</source>
        <translation>ruta en uso por %1</translation>
    </message>
    <message>
        <source>nenhuma rota em uso</source>
        <translation>ninguna ruta en uso</translation>
    </message>
    <message>
        <source>sem túnel</source>
        <translation>sin túnel</translation>
    </message>
</context>
<context>
    <name>ConnectionPathPanel</name>
    <message>
        <source>CAMINHO DA CONEXÃO</source>
        <translation>RUTA DE LA CONEXIÓN</translation>
    </message>
    <message>
        <source>%1 ms no total</source>
        <translation>%1 ms en total</translation>
    </message>
    <message>
        <source>Seu PC</source>
        <translation>Tu PC</translation>
    </message>
    <message>
        <source>Servidor do jogo</source>
        <translation>Servidor del juego</translation>
    </message>
</context>
<context>
    <name>ConnectionsPage</name>
    <message>
        <source>ativo</source>
        <translation>activo</translation>
    </message>
    <message>
        <source>erro</source>
        <translation>error</translation>
    </message>
    <message>
        <source>iniciando</source>
        <translation>iniciando</translation>
    </message>
    <message>
        <source>parado</source>
        <translation>detenido</translation>
    </message>
    <message>
        <source>Multipath: %1</source>
        <translation>Multirruta: %1</translation>
    </message>
    <message>
        <source>Rota única</source>
        <translation>Ruta única</translation>
    </message>
    <message>
        <source>%1 · prioridade de pacotes ativa</source>
        <translation>%1 · prioridad de paquetes activa</translation>
    </message>
    <message>
        <source>Perfil: %1</source>
        <translation>Perfil: %1</translation>
    </message>
    <message>
        <source>Escolha um jogo na biblioteca para habilitar o túnel.</source>
        <translation>Elige un juego en la biblioteca para habilitar el túnel.</translation>
    </message>
    <message>
        <source>Conexões</source>
        <translation>Conexiones</translation>
    </message>
    <message>
        <source>Sessão atual e conexões anteriores.</source>
        <translation>Sesión actual y conexiones anteriores.</translation>
    </message>
    <message>
        <source>ATIVA</source>
        <translation>ACTIVA</translation>
    </message>
    <message>
        <source>NENHUMA</source>
        <translation>NINGUNA</translation>
    </message>
    <message>
        <source>Nenhuma conexão ativa</source>
        <translation>Ninguna conexión activa</translation>
    </message>
    <message>
        <source>Jitter</source>
        <translation>Jitter</translation>
    </message>
    <message>
        <source>Perda</source>
        <translation>Pérdida</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tiempo</translation>
    </message>
    <message>
        <source>JOGO FORA DA ROTA</source>
        <translation>JUEGO FUERA DE LA RUTA</translation>
    </message>
    <message>
        <source>TÚNEL: %1</source>
        <translation>TÚNEL: %1</translation>
    </message>
    <message>
        <source>Abrir central</source>
        <translation>Abrir central</translation>
    </message>
    <message>
        <source>Sessões anteriores</source>
        <translation>Sesiones anteriores</translation>
    </message>
    <message>
        <source>sem dados</source>
        <translation>sin datos</translation>
    </message>
    <message>
        <source>Nenhuma sessão registrada</source>
        <translation>No hay sesiones registradas</translation>
    </message>
    <message>
        <source>Ligando o túnel... confirme o pedido de administrador do sistema.</source>
        <translation>Iniciando el túnel... confirma la solicitud de administrador del sistema.</translation>
    </message>
    <message>
        <source>Ping ao relay</source>
        <translation>Ping al relay</translation>
    </message>
    <message>
        <source>Média ao relay</source>
        <translation>Promedio al relay</translation>
    </message>
    <message>
        <source>rota não ligou</source>
        <translation>la ruta no se activó</translation>
    </message>
    <message>
        <source>LIGANDO O TÚNEL</source>
        <translation>INICIANDO EL TÚNEL</translation>
    </message>
    <message>
        <source>SEM TÚNEL</source>
        <translation>SIN TÚNEL</translation>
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
    <name>CrashReports</name>
    <message>
        <source>Enviando...</source>
        <translation>Enviando...</translation>
    </message>
    <message numerus="yes">
        <source>%n relatório(s) enviado(s).</source>
        <translation>
            <numerusform>%n informe enviado.</numerusform>
            <numerusform>%n informes enviados.</numerusform>
        </translation>
    </message>
    <message>
        <source>O servidor ainda não aceita relatórios de falha.</source>
        <translation>El servidor aún no acepta informes de fallos.</translation>
    </message>
    <message>
        <source>Não foi possível enviar: %1</source>
        <translation>No se pudo enviar: %1</translation>
    </message>
</context>
<context>
    <name>DashboardPage</name>
    <message>
        <source>LIGANDO O TÚNEL</source>
        <translation>INICIANDO EL TÚNEL</translation>
    </message>
    <message>
        <source>SESSÃO ATIVA</source>
        <translation>SESIÓN ACTIVA</translation>
    </message>
    <message>
        <source>ROTA LIGADA EM %1</source>
        <translation>RUTA ACTIVADA EN %1</translation>
    </message>
    <message>
        <source>JOGO ESCOLHIDO</source>
        <translation>JUEGO ELEGIDO</translation>
    </message>
    <message>
        <source>PRONTO PARA CONECTAR</source>
        <translation>LISTO PARA CONECTAR</translation>
    </message>
    <message>
        <source>Melhor rota agora: %1</source>
        <translation>Mejor ruta ahora: %1</translation>
    </message>
    <message>
        <source>Aplicativo</source>
        <translation>Aplicación</translation>
    </message>
    <message>
        <source>Rota otimizada</source>
        <translation>Ruta optimizada</translation>
    </message>
    <message>
        <source>Escolha seu jogo</source>
        <translation>Elige tu juego</translation>
    </message>
    <message>
        <source>Carregando as rotas...</source>
        <translation>Cargando las rutas...</translation>
    </message>
    <message>
        <source>Abrir página do jogo</source>
        <translation>Abrir página del juego</translation>
    </message>
    <message>
        <source>Abrir biblioteca</source>
        <translation>Abrir biblioteca</translation>
    </message>
    <message>
        <source>Biblioteca</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Acesso rápido</source>
        <translation>Acceso rápido</translation>
    </message>
    <message>
        <source>%1 ms até o jogo</source>
        <translation>%1 ms hasta el juego</translation>
    </message>
    <message>
        <source>%1 ms até o relay</source>
        <translation>%1 ms hasta el relay</translation>
    </message>
    <message>
        <source>Rota em uso: %1</source>
        <translation>Ruta en uso: %1</translation>
    </message>
    <message>
        <source>Nenhum relay disponível no momento.</source>
        <translation>No hay relays disponibles en este momento.</translation>
    </message>
    <message>
        <source>A rota escolhida saiu da lista de relays.</source>
        <translation>La ruta elegida salió de la lista de relays.</translation>
    </message>
    <message>
        <source>ROTA DESLIGADA</source>
        <translation>RUTA DESACTIVADA</translation>
    </message>
    <message>
        <source>ROTA SEM TÚNEL</source>
        <translation>RUTA SIN TÚNEL</translation>
    </message>
    <message>
        <source>Ligando o túnel · %1</source>
        <translation>Iniciando el túnel · %1</translation>
    </message>
    <message>
        <source>Rota sem túnel · %1</source>
        <translation>Ruta sin túnel · %1</translation>
    </message>
</context>
<context>
    <name>GameAutoSwitch</name>
    <message>
        <source>desligado no geral (topo)</source>
        <translation>desactivado en general (arriba)</translation>
    </message>
    <message>
        <source>desligado neste jogo</source>
        <translation>desactivado en este juego</translation>
    </message>
    <message>
        <source>ligado neste jogo</source>
        <translation>activado en este juego</translation>
    </message>
    <message>
        <source>ligado, mas sem relays na lista</source>
        <translation>activado, pero sin relays en la lista</translation>
    </message>
</context>
<context>
    <name>GameConnectionsPanel</name>
    <message>
        <source>sem eco</source>
        <translation>sin eco</translation>
    </message>
    <message>
        <source>SERVIDORES EM USO</source>
        <translation>SERVIDORES EN USO</translation>
    </message>
    <message>
        <source>nenhum jogo selecionado</source>
        <translation>ningún juego seleccionado</translation>
    </message>
    <message>
        <source>RELAY</source>
        <translation>RELAY</translation>
    </message>
    <message>
        <source>servidor do jogo</source>
        <translation>servidor del juego</translation>
    </message>
    <message>
        <source>jogo</source>
        <translation>juego</translation>
    </message>
    <message>
        <source>login / serviço</source>
        <translation>inicio de sesión / servicio</translation>
    </message>
    <message>
        <source>pela rota</source>
        <translation>por la ruta</translation>
    </message>
    <message>
        <source>direto</source>
        <translation>directo</translation>
    </message>
    <message>
        <source>O jogo ainda não abriu conexão com um servidor.</source>
        <translation>El juego aún no se conectó a un servidor.</translation>
    </message>
    <message>
        <source>Abra o jogo para ver os servidores que ele usa.</source>
        <translation>Abre el juego para ver los servidores que usa.</translation>
    </message>
    <message>
        <source>Ping direto medido fora do túnel (ICMP). Barra azul: passa pela rota.</source>
        <translation>Ping directo medido fuera del túnel (ICMP). Barra azul: pasa por la ruta.</translation>
    </message>
    <message>
        <source>Servidor do jogo detectado: %1</source>
        <translation>Servidor del juego detectado: %1</translation>
    </message>
</context>
<context>
    <name>GameCover</name>
    <message>
        <source>ABERTO</source>
        <translation>ABIERTO</translation>
    </message>
</context>
<context>
    <name>GamePingCard</name>
    <message>
        <source>pela rota</source>
        <translation>por la ruta</translation>
    </message>
    <message>
        <source>no jogo</source>
        <translation>en el juego</translation>
    </message>
    <message>
        <source>até o relay</source>
        <translation>hasta el relay</translation>
    </message>
    <message>
        <source>abra o jogo para medir</source>
        <translation>abre el juego para medir</translation>
    </message>
    <message>
        <source>esperando o jogo conectar</source>
        <translation>esperando que el juego se conecte</translation>
    </message>
    <message>
        <source>estimado até o servidor da última chamada</source>
        <translation>estimado hasta el servidor de tu última llamada</translation>
    </message>
    <message>
        <source>até o servidor da última chamada</source>
        <translation>hasta el servidor de tu última llamada</translation>
    </message>
    <message>
        <source>pela rota %1</source>
        <translation>por la ruta %1</translation>
    </message>
    <message>
        <source>jogo ainda direto (fora da rota)</source>
        <translation>juego aún directo (fuera de la ruta)</translation>
    </message>
    <message>
        <source>direto, sem túnel</source>
        <translation>directo, sin túnel</translation>
    </message>
    <message>
        <source>PING NO JOGO · AO VIVO</source>
        <translation>PING EN EL JUEGO · EN VIVO</translation>
    </message>
    <message>
        <source>PING NO JOGO</source>
        <translation>PING EN EL JUEGO</translation>
    </message>
    <message>
        <source>sem túnel</source>
        <translation>sin túnel</translation>
    </message>
    <message>
        <source>SEM TÚNEL</source>
        <translation>SIN TÚNEL</translation>
    </message>
    <message>
        <source>direto até %1</source>
        <translation>directo hasta %1</translation>
    </message>
    <message>
        <source>a rota está pior</source>
        <translation>la ruta está peor</translation>
    </message>
    <message>
        <source>a rota ganha</source>
        <translation>la ruta gana</translation>
    </message>
    <message>
        <source>medindo...</source>
        <translation>midiendo...</translation>
    </message>
    <message>
        <source>sem amostras: abra o jogo ou conecte</source>
        <translation>sin muestras: abre el juego o conéctate</translation>
    </message>
    <message>
        <source>PC → relay</source>
        <translation>PC → relay</translation>
    </message>
    <message>
        <source>Relay → jogo</source>
        <translation>Relay → juego</translation>
    </message>
    <message>
        <source>Jitter</source>
        <translation>Jitter</translation>
    </message>
    <message>
        <source>Perda</source>
        <translation>Pérdida</translation>
    </message>
    <message>
        <source>Sessão</source>
        <translation>Sesión</translation>
    </message>
    <message>
        <source>ligando o túnel...</source>
        <translation>iniciando el túnel...</translation>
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
    <name>GameServerDetails</name>
    <message>
        <source>nenhum servidor ativo</source>
        <translation>ningún servidor activo</translation>
    </message>
    <message>
        <source>aguardando o jogo</source>
        <translation>esperando el juego</translation>
    </message>
    <message>
        <source>nenhuma neste jogo</source>
        <translation>ninguna en este juego</translation>
    </message>
    <message>
        <source>nenhum jogo selecionado</source>
        <translation>ningún juego seleccionado</translation>
    </message>
    <message>
        <source>sem rota</source>
        <translation>sin ruta</translation>
    </message>
</context>
<context>
    <name>GameServerPanel</name>
    <message>
        <source>SERVIDOR DO JOGO</source>
        <translation>SERVIDOR DEL JUEGO</translation>
    </message>
    <message>
        <source>Em uso</source>
        <translation>En uso</translation>
    </message>
    <message>
        <source>Última conexão</source>
        <translation>Última conexión</translation>
    </message>
    <message>
        <source>Relay</source>
        <translation>Relay</translation>
    </message>
</context>
<context>
    <name>GameTarget</name>
    <message>
        <source>Servidor do jogo detectado: %1</source>
        <translation>Servidor del juego detectado: %1</translation>
    </message>
    <message>
        <source>Os relays não conseguiram medir até %2: medindo até a região do relay mais próximo (%1).</source>
        <translation>Los relays no pudieron medir hasta %2: midiendo hasta la región del relay más cercano (%1).</translation>
    </message>
    <message>
        <source>Servidor do jogo ainda não visto: medindo até a região do relay mais próximo (%1).</source>
        <translation>Servidor del juego aún no visto: midiendo hasta la región del relay más cercano (%1).</translation>
    </message>
    <message>
        <source>Último servidor visto neste jogo: %1</source>
        <translation>Último servidor visto en este juego: %1</translation>
    </message>
    <message>
        <source>Selecione um jogo para o app medir as rotas até o servidor dele.</source>
        <translation>Selecciona un juego para que la app mida las rutas hasta su servidor.</translation>
    </message>
    <message>
        <source>Os relays não conseguiram medir até a região %1. Por enquanto vale o ping até o relay.</source>
        <translation>Los relays no pudieron medir hasta la región %1. Por ahora vale el ping hasta el relay.</translation>
    </message>
    <message>
        <source>Os relays não conseguiram medir até %1. Por enquanto vale o ping até o relay.</source>
        <translation>Los relays no pudieron medir hasta %1. Por ahora vale el ping hasta el relay.</translation>
    </message>
    <message>
        <source>Servidor deste jogo ainda não visto. Conecte uma vez: o app guarda o endereço durante a partida.</source>
        <translation>Servidor de este juego aún no visto. Conéctate una vez: la app guarda la dirección durante la partida.</translation>
    </message>
    <message>
        <source>A rota %1 ficaria cerca de %2 ms mais rápida até este servidor. Desconecte e conecte de novo para trocar.</source>
        <translation>La ruta %1 sería unos %2 ms más rápida hasta este servidor. Desconéctate y vuelve a conectar para cambiar.</translation>
    </message>
</context>
<context>
    <name>GamesPage</name>
    <message>
        <source>Biblioteca</source>
        <translation>Biblioteca</translation>
    </message>
    <message>
        <source>Escolha o jogo para otimizar a rota da partida.</source>
        <translation>Elige el juego para optimizar la ruta de la partida.</translation>
    </message>
    <message>
        <source>Buscar jogo</source>
        <translation>Buscar juego</translation>
    </message>
    <message>
        <source>MAIS POPULARES</source>
        <translation>MÁS POPULARES</translation>
    </message>
    <message>
        <source>Todos</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>Apps e navegadores</source>
        <translation>Apps y navegadores</translation>
    </message>
    <message>
        <source>Solicitar jogo</source>
        <translation>Solicitar juego</translation>
    </message>
    <message>
        <source>Aplicativo</source>
        <translation>Aplicación</translation>
    </message>
    <message>
        <source>Rota otimizada</source>
        <translation>Ruta optimizada</translation>
    </message>
    <message>
        <source>Carregar mais</source>
        <translation>Cargar más</translation>
    </message>
    <message>
        <source>Nenhum resultado para &quot;%1&quot;</source>
        <translation>Sin resultados para &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Nenhum jogo encontrado</source>
        <translation>No se encontró ningún juego</translation>
    </message>
    <message>
        <source>Obrigado! Recebemos a sua sugestão.</source>
        <translation>¡Gracias! Recibimos tu sugerencia.</translation>
    </message>
    <message>
        <source>Não foi possível enviar agora. Tente de novo em instantes.</source>
        <translation>No se pudo enviar ahora. Intenta de nuevo en unos momentos.</translation>
    </message>
    <message>
        <source>Não encontrou o que procurava? Envie para nós a sugestão.</source>
        <translation>¿No encontraste lo que buscabas? Envíanos tu sugerencia.</translation>
    </message>
    <message>
        <source>Enviando…</source>
        <translation>Enviando…</translation>
    </message>
    <message>
        <source>Sugerir &quot;%1&quot;</source>
        <translation>Sugerir &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Pedido enviado! A equipe analisa os jogos mais pedidos primeiro.</source>
        <translation>¡Solicitud enviada! El equipo revisa primero los juegos más pedidos.</translation>
    </message>
    <message>
        <source>Não achou o seu jogo? Diga qual é e a equipe avalia incluir no catálogo.</source>
        <translation>¿No encuentras tu juego? Dinos cuál es y el equipo evaluará incluirlo en el catálogo.</translation>
    </message>
    <message>
        <source>Nome do jogo</source>
        <translation>Nombre del juego</translation>
    </message>
    <message>
        <source>Ex.: Marvel Rivals</source>
        <translation>Ej.: Marvel Rivals</translation>
    </message>
    <message>
        <source>Observação (opcional)</source>
        <translation>Observación (opcional)</translation>
    </message>
    <message>
        <source>Loja, plataforma ou link do jogo</source>
        <translation>Tienda, plataforma o enlace del juego</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Enviar pedido</source>
        <translation>Enviar solicitud</translation>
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
    <name>HistoryPage</name>
    <message>
        <source>Histórico</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Latência, variação e perda por sessão.</source>
        <translation>Latencia, variación y pérdida por sesión.</translation>
    </message>
    <message>
        <source>ROTA</source>
        <translation>RUTA</translation>
    </message>
    <message>
        <source>INÍCIO</source>
        <translation>INICIO</translation>
    </message>
    <message>
        <source>MÉDIA</source>
        <translation>PROMEDIO</translation>
    </message>
    <message>
        <source>JITTER</source>
        <translation>JITTER</translation>
    </message>
    <message>
        <source>PERDA</source>
        <translation>PÉRDIDA</translation>
    </message>
    <message>
        <source>Seu histórico começa aqui</source>
        <translation>Tu historial empieza aquí</translation>
    </message>
    <message>
        <source>As partidas registradas aparecerão nesta lista.</source>
        <translation>Las partidas registradas aparecerán en esta lista.</translation>
    </message>
    <message>
        <source>rota não ligou</source>
        <translation>la ruta no se activó</translation>
    </message>
</context>
<context>
    <name>LiveChart</name>
    <message>
        <source>média %1 ms</source>
        <translation>promedio %1 ms</translation>
    </message>
    <message>
        <source>agora</source>
        <translation>ahora</translation>
    </message>
    <message>
        <source>há %1 s</source>
        <translation>hace %1 s</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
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
        <source>Criar conta</source>
        <translation>Crear cuenta</translation>
    </message>
    <message>
        <source>Novo usuário Quorvel</source>
        <translation>Nuevo usuario de Quorvel</translation>
    </message>
    <message>
        <source>Acesse sua conta Quorvel</source>
        <translation>Accede a tu cuenta de Quorvel</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>nome de usuário</source>
        <translation>nombre de usuario</translation>
    </message>
    <message>
        <source>voce@exemplo.com</source>
        <translation>tu@ejemplo.com</translation>
    </message>
    <message>
        <source>Código do autenticador</source>
        <translation>Código del autenticador</translation>
    </message>
    <message>
        <source>Sua conta tem verificação em duas etapas. Abra o aplicativo autenticador e digite o código de 6 dígitos.</source>
        <translation>Tu cuenta tiene verificación en dos pasos. Abre la aplicación de autenticación e ingresa el código de 6 dígitos.</translation>
    </message>
    <message>
        <source>Já tenho conta</source>
        <translation>Ya tengo cuenta</translation>
    </message>
    <message>
        <source>Criar uma conta</source>
        <translation>Crear una cuenta</translation>
    </message>
    <message>
        <source>Prefere entrar pelo site? &lt;a href=&quot;site&quot;&gt;Abrir o login no navegador&lt;/a&gt;</source>
        <translation>¿Prefieres iniciar sesión en el sitio? &lt;a href=&quot;site&quot;&gt;Abrir el inicio de sesión en el navegador&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Abrir o login no navegador</source>
        <translation>Abrir el inicio de sesión en el navegador</translation>
    </message>
    <message>
        <source>Continue no navegador</source>
        <translation>Continúa en el navegador</translation>
    </message>
    <message>
        <source>Abrimos o site do Quorvel. Entre na sua conta e confirme que o código abaixo é o mesmo que aparece lá. O aplicativo entra sozinho em seguida.</source>
        <translation>Abrimos el sitio de Quorvel. Inicia sesión en tu cuenta y confirma que el código de abajo es el mismo que aparece allí. La aplicación entrará sola enseguida.</translation>
    </message>
    <message>
        <source>Esperando a confirmação no site...</source>
        <translation>Esperando la confirmación en el sitio...</translation>
    </message>
    <message>
        <source>Abrir o navegador de novo</source>
        <translation>Abrir el navegador de nuevo</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Sem conexão com o servidor</source>
        <translation>Sin conexión con el servidor</translation>
    </message>
    <message>
        <source>O Quorvel precisa do servidor para confirmar a sua conta. Verifique a internet; estamos tentando de novo.</source>
        <translation>Quorvel necesita el servidor para confirmar tu cuenta. Revisa tu conexión a internet; lo estamos intentando de nuevo.</translation>
    </message>
    <message>
        <source>Confirmando a sua sessão com o servidor.</source>
        <translation>Confirmando tu sesión con el servidor.</translation>
    </message>
    <message>
        <source>Tentar agora</source>
        <translation>Intentar ahora</translation>
    </message>
    <message>
        <source>Entrar com outra conta</source>
        <translation>Usar otra cuenta</translation>
    </message>
    <message>
        <source>Não foi possível abrir um navegador. Abra o endereço abaixo em um navegador, entre na sua conta e confirme que o código é o mesmo que aparece lá. O aplicativo entra sozinho em seguida.</source>
        <translation>No se pudo abrir un navegador. Abre la dirección de abajo en un navegador, inicia sesión en tu cuenta y confirma que el código es el mismo que aparece allí. La aplicación entrará sola enseguida.</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Quorvel — ligando o túnel: %1</source>
        <translation>Quorvel — iniciando el túnel: %1</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Quorvel — conectado: %1</source>
        <translation>Quorvel — conectado: %1</translation>
    </message>
    <message>
        <source>Abrir o Quorvel</source>
        <translation>Abrir Quorvel</translation>
    </message>
    <message>
        <source>Desconectar</source>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Quorvel — rota desligada: %1</source>
        <translation>Quorvel — ruta desactivada: %1</translation>
    </message>
    <message>
        <source>Rota desligada: %1</source>
        <translation>Ruta desactivada: %1</translation>
    </message>
    <message>
        <source>Quorvel — rota sem túnel: %1</source>
        <translation>Quorvel — ruta sin túnel: %1</translation>
    </message>
    <message>
        <source>Rota sem túnel: %1</source>
        <translation>Ruta sin túnel: %1</translation>
    </message>
</context>
<context>
    <name>MatchFigures</name>
    <message>
        <source>Instável</source>
        <translation>Inestable</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>Boa</source>
        <translation>Buena</translation>
    </message>
    <message>
        <source>Ótima</source>
        <translation>Excelente</translation>
    </message>
    <message>
        <source>até o relay, média da partida</source>
        <translation>hasta el relay, promedio de la partida</translation>
    </message>
    <message>
        <source>você → relay → jogo, média da partida</source>
        <translation>tú → relay → juego, media de partida</translation>
    </message>
    <message>
        <source>variação %1 ms · perda %2%</source>
        <translation>variación %1 ms · pérdida %2%</translation>
    </message>
    <message>
        <source>Medindo a partida...</source>
        <translation>Midiendo la partida...</translation>
    </message>
    <message>
        <source>A rota está ligada em %1: o gráfico da partida aparece lá.</source>
        <translation>La ruta está activa en %1: el gráfico de la partida aparece allí.</translation>
    </message>
    <message>
        <source>Conecte um jogo para acompanhar o ping da partida.</source>
        <translation>Conecta un juego para seguir el ping de la partida.</translation>
    </message>
    <message>
        <source>você → relay → última chamada</source>
        <translation>tú → relay → última llamada</translation>
    </message>
    <message>
        <source>Ligando o túnel: a partida é medida quando ele levar o jogo.</source>
        <translation>Iniciando el túnel: la partida se mide cuando lleve el juego.</translation>
    </message>
    <message>
        <source>Sem túnel: a partida não passa pela rota.</source>
        <translation>Sin túnel: la partida no pasa por la ruta.</translation>
    </message>
</context>
<context>
    <name>NetworkPage</name>
    <message>
        <source>Rede local</source>
        <translation>Red local</translation>
    </message>
    <message>
        <source>Latência da sua rede até os destinos de referência.</source>
        <translation>Latencia de tu red hasta los destinos de referencia.</translation>
    </message>
    <message>
        <source>Medindo...</source>
        <translation>Midiendo...</translation>
    </message>
    <message>
        <source>Atualizar</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Latência por destino</source>
        <translation>Latencia por destino</translation>
    </message>
    <message>
        <source>INTERFACES ATIVAS  ·  %1</source>
        <translation>INTERFACES ACTIVAS  ·  %1</translation>
    </message>
    <message>
        <source>Nenhuma interface ativa</source>
        <translation>Ninguna interfaz activa</translation>
    </message>
    <message>
        <source>SERVIDORES DNS</source>
        <translation>SERVIDORES DNS</translation>
    </message>
    <message>
        <source>DNS do sistema não informado</source>
        <translation>DNS del sistema no informado</translation>
    </message>
    <message>
        <source>Os pings usam ICMP e caem para TCP/443 quando o destino bloqueia eco. Nenhum dado sai da máquina além das próprias sondas.</source>
        <translation>Los pings usan ICMP y recurren a TCP/443 cuando el destino bloquea el eco. Ningún dato sale de tu equipo aparte de las propias sondas.</translation>
    </message>
    <message>
        <source>Medindo os destinos...</source>
        <translation>Midiendo los destinos...</translation>
    </message>
    <message>
        <source>Ainda não medido. Use Atualizar para medir.</source>
        <translation>Aún sin medir. Usa Actualizar para medir.</translation>
    </message>
    <message>
        <source>Nenhum destino respondeu (%1). Confira a conexão com a internet.</source>
        <translation>Ningún destino respondió (%1). Revisa la conexión a internet.</translation>
    </message>
    <message>
        <source>Medido às %1</source>
        <translation>Medido a las %1</translation>
    </message>
    <message>
        <source>sem resposta</source>
        <translation>sin respuesta</translation>
    </message>
</context>
<context>
    <name>PcCleaner</name>
    <message>
        <source>Arquivos temporários</source>
        <translation>Archivos temporales</translation>
    </message>
    <message>
        <source>Cache dos navegadores</source>
        <translation>Caché de los navegadores</translation>
    </message>
    <message>
        <source>Chrome, Edge, Brave, Opera, Vivaldi e Firefox</source>
        <translation>Chrome, Edge, Brave, Opera, Vivaldi y Firefox</translation>
    </message>
    <message>
        <source>Cache do Discord</source>
        <translation>Caché de Discord</translation>
    </message>
    <message>
        <source>Imagens e código guardados pelo Discord</source>
        <translation>Imágenes y código guardados por Discord</translation>
    </message>
    <message>
        <source>Cache de shaders da GPU</source>
        <translation>Caché de shaders de la GPU</translation>
    </message>
    <message>
        <source>Relatórios de falha</source>
        <translation>Informes de fallos</translation>
    </message>
    <message>
        <source>Despejos de memória de programas que travaram</source>
        <translation>Volcados de memoria de programas que se colgaron</translation>
    </message>
    <message>
        <source>Fora: sua pasta pessoal está dentro da temporária</source>
        <translation>Fuera: tu carpeta personal está dentro de la temporal</translation>
    </message>
    <message>
        <source>Fora como root: não está na sua pasta pessoal</source>
        <translation>Fuera como root: no está en tu carpeta personal</translation>
    </message>
    <message>
        <source>Seus arquivos em %1 com mais de 24 h</source>
        <translation>Tus archivos en %1 de más de 24 h</translation>
    </message>
    <message>
        <source>Mesa e NVIDIA (o jogo refaz na próxima vez)</source>
        <translation>Mesa y NVIDIA (el juego lo rehace la próxima vez)</translation>
    </message>
</context>
<context>
    <name>PerformancePanel</name>
    <message>
        <source>DESEMPENHO DA PARTIDA</source>
        <translation>RENDIMIENTO DE LA PARTIDA</translation>
    </message>
    <message>
        <source>PING MÉDIO</source>
        <translation>PING PROMEDIO</translation>
    </message>
    <message>
        <source>ESTABILIDADE</source>
        <translation>ESTABILIDAD</translation>
    </message>
    <message>
        <source>PING NOS PIORES MOMENTOS</source>
        <translation>PING EN LOS PEORES MOMENTOS</translation>
    </message>
    <message>
        <source>95% da partida ficou abaixo disso</source>
        <translation>El 95% de la partida quedó por debajo</translation>
    </message>
</context>
<context>
    <name>PingCompare</name>
    <message>
        <source>Escolha um jogo para comparar o ping.</source>
        <translation>Elige un juego para comparar el ping.</translation>
    </message>
    <message>
        <source>A rota está ligada em %1. Aqui fica a estimativa da rota escolhida para este jogo.</source>
        <translation>La ruta está activada en %1. Aquí queda la estimación de la ruta elegida para este juego.</translation>
    </message>
    <message>
        <source>Abra o jogo para medir o ping sem e com a rota.</source>
        <translation>Abre el juego para medir el ping sin y con la ruta.</translation>
    </message>
    <message>
        <source>Estimado até o servidor da sua última chamada (%1). Em chamada, o ping real aparece em alguns segundos.</source>
        <translation>Estimado hasta el servidor de tu última llamada (%1). En llamada, el ping real aparece en unos segundos.</translation>
    </message>
    <message>
        <source>Esperando a partida (ou chamada) começar para medir o servidor dela...</source>
        <translation>Esperando que la partida (o llamada) empiece para medir su servidor...</translation>
    </message>
    <message>
        <source>O servidor da partida (ou chamada) aparece quando você conectar a rota.</source>
        <translation>El servidor de la partida (o llamada) aparece cuando conectes la ruta.</translation>
    </message>
    <message>
        <source> (até o relay: %1 ms)</source>
        <translation> (hasta el relay: %1 ms)</translation>
    </message>
    <message>
        <source>Medindo o ping no tráfego do jogo%1...</source>
        <translation>Midiendo el ping en el tráfico del juego%1...</translation>
    </message>
    <message>
        <source>O servidor %1 não responde a ping de fora: o ping real aparece com a rota ligada.</source>
        <translation>El servidor %1 no responde a pings de fuera: el ping real aparece con la ruta activada.</translation>
    </message>
    <message>
        <source>Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, então não há o &quot;sem rota&quot;.</source>
        <translation>&apos;Con ruta&apos; es el ping real, medido en el tráfico del juego. Este servidor no responde a pings directos, así que no hay &apos;sin ruta&apos;.</translation>
    </message>
    <message>
        <source>Com rota é uma estimativa pelo tempo de resposta do servidor (ele não responde a ping direto).</source>
        <translation>&apos;Con ruta&apos; es una estimación por el tiempo de respuesta del servidor (no responde a pings directos).</translation>
    </message>
    <message>
        <source>O servidor %1 não responde a ping direto: sem comparação.</source>
        <translation>El servidor %1 no responde a pings directos: sin comparación.</translation>
    </message>
    <message>
        <source>O servidor atual ainda não passa pela rota.</source>
        <translation>El servidor actual aún no pasa por la ruta.</translation>
    </message>
    <message>
        <source>Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação.</source>
        <translation>&apos;Con ruta&apos; es una estimación por el tiempo de respuesta del servidor: aún sin comparación.</translation>
    </message>
    <message>
        <source>Com rota e sem rota dão praticamente o mesmo ping para este servidor (diferença dentro da oscilação normal).</source>
        <translation>Con y sin ruta dan prácticamente el mismo ping a este servidor (la diferencia está dentro de la oscilación normal).</translation>
    </message>
    <message>
        <source>Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não muda o ping aqui.</source>
        <translation>Con y sin ruta dan prácticamente el mismo ping a este servidor: la ruta no cambia el ping aquí.</translation>
    </message>
    <message>
        <source>Sem rota está %1 ms mais rápido para este servidor: desligue ou escolha outra rota.</source>
        <translation>Sin ruta está %1 ms más rápido para este servidor: desactívala o elige otra ruta.</translation>
    </message>
    <message>
        <source>Sem rota já está %1 ms mais rápido para este servidor: não precisa ligar a rota.</source>
        <translation>Sin ruta ya está %1 ms más rápido para este servidor: no hace falta activar la ruta.</translation>
    </message>
    <message>
        <source>Medido até o servidor da sua última chamada (%1). Ao ligar a rota, vale o da chamada atual.</source>
        <translation>Medido hasta el servidor de tu última llamada (%1). Al activar la ruta, cuenta el de la llamada actual.</translation>
    </message>
    <message>
        <source>Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.</source>
        <translation>&apos;Con ruta&apos; es la estimación de la ruta elegida; al activarla, pasa a ser el medido.</translation>
    </message>
    <message>
        <source>Com rota é o ping real, medido no tráfego do jogo.</source>
        <translation>&apos;Con ruta&apos; es el ping real, medido en el tráfico del juego.</translation>
    </message>
    <message>
        <source>SEM ROTA</source>
        <translation>SIN RUTA</translation>
    </message>
    <message>
        <source>COM ROTA</source>
        <translation>CON RUTA</translation>
    </message>
    <message>
        <source>COM ROTA (ESTIMADO)</source>
        <translation>CON RUTA (ESTIMADO)</translation>
    </message>
    <message>
        <source>DIFERENÇA</source>
        <translation>DIFERENCIA</translation>
    </message>
    <message>
        <source>PERDA</source>
        <translation>PÉRDIDA</translation>
    </message>
    <message>
        <source>GANHO</source>
        <translation>GANANCIA</translation>
    </message>
</context>
<context>
    <name>RankedRoutes</name>
    <message>
        <source>medindo</source>
        <translation>midiendo</translation>
    </message>
    <message>
        <source>Em breve: %1</source>
        <translation>Próximamente: %1</translation>
    </message>
    <message>
        <source>relay %1 ms + jogo %2 ms</source>
        <translation>relay %1 ms + juego %2 ms</translation>
    </message>
</context>
<context>
    <name>RecentGameRow</name>
    <message>
        <source>Ligando o túnel...</source>
        <translation>Iniciando el túnel...</translation>
    </message>
    <message>
        <source>Conectado</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>Jogo aberto</source>
        <translation>Juego abierto</translation>
    </message>
    <message>
        <source>Conecta ao abrir</source>
        <translation>Se conecta al abrir</translation>
    </message>
    <message>
        <source>Conexão manual</source>
        <translation>Conexión manual</translation>
    </message>
    <message>
        <source>Conectar ao abrir o jogo</source>
        <translation>Conectar al abrir el juego</translation>
    </message>
    <message>
        <source>Tirar da lista</source>
        <translation>Quitar de la lista</translation>
    </message>
    <message>
        <source>Sem túnel</source>
        <translation>Sin túnel</translation>
    </message>
</context>
<context>
    <name>RecentGamesColumn</name>
    <message>
        <source>ÚLTIMOS JOGOS</source>
        <translation>JUEGOS RECIENTES</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>Os jogos que você escolher aparecem aqui.</source>
        <translation>Los juegos que elijas aparecen aquí.</translation>
    </message>
    <message>
        <source>Abrir biblioteca</source>
        <translation>Abrir biblioteca</translation>
    </message>
</context>
<context>
    <name>RelativeTime</name>
    <message>
        <source>há %1 min</source>
        <translation>hace %1 min</translation>
    </message>
    <message>
        <source>há %1 h</source>
        <translation>hace %1 h</translation>
    </message>
    <message>
        <source>há %1 dia</source>
        <translation>hace %1 día</translation>
    </message>
    <message>
        <source>há %1 dias</source>
        <translation>hace %1 días</translation>
    </message>
    <message>
        <source>agora</source>
        <translation>ahora</translation>
    </message>
</context>
<context>
    <name>ReportDialog</name>
    <message>
        <source>Jogo não aparece</source>
        <translation>El juego no aparece</translation>
    </message>
    <message>
        <source>O app não acha o meu jogo</source>
        <translation>La app no encuentra mi juego</translation>
    </message>
    <message>
        <source>Abri o jogo e ele não aparece no app. Ele fica em qual pasta? É de qual loja (Steam, Epic, Battle.net)?</source>
        <translation>Abrí el juego y no aparece en la app. ¿En qué carpeta está? ¿De qué tienda es (Steam, Epic, Battle.net)?</translation>
    </message>
    <message>
        <source>Ping alto</source>
        <translation>Ping alto</translation>
    </message>
    <message>
        <source>Lag, ping alto ou instável</source>
        <translation>Lag, ping alto o inestable</translation>
    </message>
    <message>
        <source>Qual era o ping com e sem o Quorvel? Em qual servidor do jogo? Começou quando?</source>
        <translation>¿Cuál era el ping con y sin Quorvel? ¿En qué servidor del juego? ¿Cuándo empezó?</translation>
    </message>
    <message>
        <source>Não conecta</source>
        <translation>No conecta</translation>
    </message>
    <message>
        <source>A rota não liga ou cai</source>
        <translation>La ruta no se activa o se cae</translation>
    </message>
    <message>
        <source>O que aparece quando você tenta conectar? Acontece em todas as rotas?</source>
        <translation>¿Qué aparece cuando intentas conectar? ¿Pasa en todas las rutas?</translation>
    </message>
    <message>
        <source>Erro ou trava</source>
        <translation>Error o bloqueo</translation>
    </message>
    <message>
        <source>Mensagem de erro, fechou sozinho</source>
        <translation>Mensaje de error, se cerró solo</translation>
    </message>
    <message>
        <source>O que você estava fazendo? Apareceu alguma mensagem?</source>
        <translation>¿Qué estabas haciendo? ¿Apareció algún mensaje?</translation>
    </message>
    <message>
        <source>Conta ou pagamento</source>
        <translation>Cuenta o pago</translation>
    </message>
    <message>
        <source>Login, plano, cobrança</source>
        <translation>Inicio de sesión, plan, cobro</translation>
    </message>
    <message>
        <source>Sugestão</source>
        <translation>Sugerencia</translation>
    </message>
    <message>
        <source>Uma ideia para melhorar</source>
        <translation>Una idea para mejorar</translation>
    </message>
    <message>
        <source>Conte a sua ideia.</source>
        <translation>Cuéntanos tu idea.</translation>
    </message>
    <message>
        <source>Outro</source>
        <translation>Otro</translation>
    </message>
    <message>
        <source>Qualquer outra coisa</source>
        <translation>Cualquier otra cosa</translation>
    </message>
    <message>
        <source>Descreva o que aconteceu, com o máximo de detalhes.</source>
        <translation>Describe lo que pasó, con el máximo de detalles.</translation>
    </message>
    <message>
        <source>Escolha o tipo do problema.</source>
        <translation>Elige el tipo de problema.</translation>
    </message>
    <message>
        <source>Escreva pelo menos 10 letras.</source>
        <translation>Escribe al menos 10 letras.</translation>
    </message>
    <message>
        <source>Recebido</source>
        <translation>Recibido</translation>
    </message>
    <message>
        <source>Em análise</source>
        <translation>En revisión</translation>
    </message>
    <message>
        <source>Resolvido</source>
        <translation>Resuelto</translation>
    </message>
    <message>
        <source>Arquivado</source>
        <translation>Archivado</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Reportar problema</source>
        <translation>Reportar un problema</translation>
    </message>
    <message>
        <source>Vai direto para a equipe, com o diagnóstico do seu PC.</source>
        <translation>Va directo al equipo, con el diagnóstico de tu PC.</translation>
    </message>
    <message>
        <source>Novo relato</source>
        <translation>Nuevo reporte</translation>
    </message>
    <message>
        <source>Meus relatos</source>
        <translation>Mis reportes</translation>
    </message>
    <message>
        <source>O que aconteceu?</source>
        <translation>¿Qué pasó?</translation>
    </message>
    <message>
        <source>Qual jogo?</source>
        <translation>¿Qué juego?</translation>
    </message>
    <message>
        <source>Em qual jogo? (opcional)</source>
        <translation>¿En qué juego? (opcional)</translation>
    </message>
    <message>
        <source>Ex.: Valorant, World of Warcraft...</source>
        <translation>Ej.: Valorant, World of Warcraft...</translation>
    </message>
    <message>
        <source>Conte o que aconteceu</source>
        <translation>Cuéntanos qué pasó</translation>
    </message>
    <message>
        <source>Anexos</source>
        <translation>Adjuntos</translation>
    </message>
    <message>
        <source>Print do aplicativo</source>
        <translation>Captura de la aplicación</translation>
    </message>
    <message>
        <source>Só a janela do Quorvel, como estava antes de abrir este relato.</source>
        <translation>Solo la ventana de Quorvel, como estaba antes de abrir este reporte.</translation>
    </message>
    <message>
        <source>Lista de programas abertos</source>
        <translation>Lista de programas abiertos</translation>
    </message>
    <message>
        <source>Recomendado: mostra para a equipe o nome e a pasta do jogo que o app não achou. Só programas, nada de arquivos pessoais.</source>
        <translation>Recomendado: muestra al equipo el nombre y la carpeta del juego que la app no encontró. Solo programas, nada de archivos personales.</translation>
    </message>
    <message>
        <source>Nomes e pastas dos programas abertos e quais usam a internet. Ajuda a achar conflitos.</source>
        <translation>Nombres y carpetas de los programas abiertos y cuáles usan internet. Ayuda a encontrar conflictos.</translation>
    </message>
    <message>
        <source>Resposta da equipe</source>
        <translation>Respuesta del equipo</translation>
    </message>
    <message>
        <source>Carregando...</source>
        <translation>Cargando...</translation>
    </message>
    <message>
        <source>Você ainda não mandou nenhum relato.</source>
        <translation>Aún no enviaste ningún reporte.</translation>
    </message>
    <message>
        <source>Relato nº %1 enviado</source>
        <translation>Reporte n.º %1 enviado</translation>
    </message>
    <message>
        <source>Obrigado! A equipe já recebeu. A resposta chega em %1 e aparece em Meus relatos.</source>
        <translation>¡Gracias! El equipo ya lo recibió. La respuesta llega a %1 y aparece en Mis reportes.</translation>
    </message>
    <message>
        <source>Ver meus relatos</source>
        <translation>Ver mis reportes</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Enviando...</source>
        <translation>Enviando...</translation>
    </message>
    <message>
        <source>Enviar relato</source>
        <translation>Enviar reporte</translation>
    </message>
    <message>
        <source>Sempre vai junto: versão do app, distribuição e kernel do sistema, rota, ping e o jogo aberto agora. Nunca senha ou dados de pagamento.</source>
        <translation>Siempre se incluye: versión de la app, distribución y kernel del sistema, ruta, ping y el juego abierto ahora. Nunca contraseñas ni datos de pago.</translation>
    </message>
</context>
<context>
    <name>RouteControl</name>
    <message>
        <source>Ligando o túnel... confirme o pedido de administrador do sistema.</source>
        <translation>Iniciando el túnel... confirma la solicitud de administrador del sistema.</translation>
    </message>
    <message>
        <source>Em uso: %1. Você escolheu %2: desligue e conecte de novo para trocar.</source>
        <translation>En uso: %1. Elegiste %2: desconecta y vuelve a conectar para cambiar.</translation>
    </message>
    <message>
        <source>A conexão está ativa e o desempenho é atualizado em tempo real.</source>
        <translation>La conexión está activa y el rendimiento se actualiza en tiempo real.</translation>
    </message>
    <message>
        <source>Escolha um jogo para o app medir cada rota até o servidor dele.</source>
        <translation>Elige un juego para que la app mida cada ruta hasta su servidor.</translation>
    </message>
    <message>
        <source>Rota ligada em %1. Conectar aqui troca para este jogo.</source>
        <translation>Ruta activa en %1. Conectar aquí la cambia a este juego.</translation>
    </message>
    <message>
        <source>Rota ligada em %1. Abra este jogo para ligar a rota nele.</source>
        <translation>Ruta activa en %1. Abre este juego para activar la ruta en él.</translation>
    </message>
    <message>
        <source>%1 está aberto: escolha a rota e conecte.</source>
        <translation>%1 está abierto: elige la ruta y conéctate.</translation>
    </message>
    <message>
        <source>Abra %1 para ligar a rota: ela só funciona com o jogo aberto.</source>
        <translation>Abre %1 para activar la ruta: solo funciona con el juego abierto.</translation>
    </message>
    <message>
        <source>Iniciando a sessão da rota...</source>
        <translation>Iniciando la sesión de la ruta...</translation>
    </message>
    <message>
        <source>Carregando a lista de relays: sem ela não há rota para ligar.</source>
        <translation>Cargando la lista de relays: sin ella no hay ruta que activar.</translation>
    </message>
    <message>
        <source>O serviço não oferece nenhum relay agora: sem relay não há rota para ligar.</source>
        <translation>El servicio no ofrece ningún relay ahora: sin relay no hay ruta que activar.</translation>
    </message>
    <message>
        <source>A rota escolhida saiu da lista: escolha outra em Rotas disponíveis.</source>
        <translation>La ruta elegida salió de la lista: elige otra en Rutas disponibles.</translation>
    </message>
    <message>
        <source>Aguarde: a sessão está começando</source>
        <translation>Espera: la sesión está comenzando</translation>
    </message>
    <message>
        <source>A lista de relays ainda não chegou</source>
        <translation>La lista de relays aún no llegó</translation>
    </message>
    <message>
        <source>Nenhum relay disponível no momento</source>
        <translation>No hay relays disponibles en este momento</translation>
    </message>
    <message>
        <source>Escolha uma rota da lista</source>
        <translation>Elige una ruta de la lista</translation>
    </message>
    <message>
        <source>Escolha um jogo primeiro</source>
        <translation>Elige un juego primero</translation>
    </message>
    <message>
        <source>Abra o jogo para ligar a rota</source>
        <translation>Abre el juego para activar la ruta</translation>
    </message>
    <message>
        <source>A rota foi desligada: %1</source>
        <translation>La ruta se desactivó: %1</translation>
    </message>
    <message>
        <source>A rota não leva o jogo: %1</source>
        <translation>La ruta no lleva el juego: %1</translation>
    </message>
</context>
<context>
    <name>RouteHeader</name>
    <message>
        <source>ROTAS DO JOGO</source>
        <translation>RUTAS DEL JUEGO</translation>
    </message>
    <message>
        <source>Rotas</source>
        <translation>Rutas</translation>
    </message>
    <message>
        <source>Conectar ao abrir o jogo</source>
        <translation>Conectar al abrir el juego</translation>
    </message>
    <message>
        <source>Melhor rota</source>
        <translation>Mejor ruta</translation>
    </message>
    <message>
        <source>Escolher rota</source>
        <translation>Elegir ruta</translation>
    </message>
    <message>
        <source>Desligar</source>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Conectar</source>
        <translation>Conectar</translation>
    </message>
</context>
<context>
    <name>RouteListPanel</name>
    <message>
        <source>ROTAS DISPONÍVEIS</source>
        <translation>RUTAS DISPONIBLES</translation>
    </message>
    <message>
        <source>Automático (melhor rota) · o app escolhe a melhor</source>
        <translation>Automático (mejor ruta) · la app elige la mejor</translation>
    </message>
    <message>
        <source>Voltar para automático</source>
        <translation>Volver a automático</translation>
    </message>
    <message>
        <source>Carregando rotas...</source>
        <translation>Cargando rutas...</translation>
    </message>
    <message>
        <source>Nenhum relay disponível no momento</source>
        <translation>No hay relays disponibles en este momento</translation>
    </message>
</context>
<context>
    <name>RouteModel</name>
    <message>
        <source>Estados Unidos</source>
        <translation>Estados Unidos</translation>
    </message>
    <message>
        <source>Miami</source>
        <translation>Miami</translation>
    </message>
    <message>
        <source>Chile</source>
        <translation>Chile</translation>
    </message>
    <message>
        <source>Santiago</source>
        <translation>Santiago</translation>
    </message>
    <message>
        <source>Argentina</source>
        <translation>Argentina</translation>
    </message>
    <message>
        <source>Buenos Aires</source>
        <translation>Buenos Aires</translation>
    </message>
    <message>
        <source>Colômbia</source>
        <translation>Colombia</translation>
    </message>
    <message>
        <source>Bogotá</source>
        <translation>Bogotá</translation>
    </message>
    <message>
        <source>Peru</source>
        <translation>Perú</translation>
    </message>
    <message>
        <source>Lima</source>
        <translation>Lima</translation>
    </message>
    <message>
        <source>México</source>
        <translation>México</translation>
    </message>
    <message>
        <source>Cidade do México</source>
        <translation>Ciudad de México</translation>
    </message>
    <message>
        <source>Canadá</source>
        <translation>Canadá</translation>
    </message>
    <message>
        <source>Toronto</source>
        <translation>Toronto</translation>
    </message>
    <message>
        <source>Portugal</source>
        <translation>Portugal</translation>
    </message>
    <message>
        <source>Lisboa</source>
        <translation>Lisboa</translation>
    </message>
    <message>
        <source>Espanha</source>
        <translation>España</translation>
    </message>
    <message>
        <source>Madri</source>
        <translation>Madrid</translation>
    </message>
    <message>
        <source>Alemanha</source>
        <translation>Alemania</translation>
    </message>
    <message>
        <source>Frankfurt</source>
        <translation>Fráncfort</translation>
    </message>
    <message>
        <source>Reino Unido</source>
        <translation>Reino Unido</translation>
    </message>
    <message>
        <source>Londres</source>
        <translation>Londres</translation>
    </message>
    <message>
        <source>França</source>
        <translation>Francia</translation>
    </message>
    <message>
        <source>Paris</source>
        <translation>París</translation>
    </message>
    <message>
        <source>Japão</source>
        <translation>Japón</translation>
    </message>
    <message>
        <source>Tóquio</source>
        <translation>Tokio</translation>
    </message>
    <message>
        <source>Singapura</source>
        <translation>Singapur</translation>
    </message>
    <message>
        <source>Austrália</source>
        <translation>Australia</translation>
    </message>
    <message>
        <source>Sydney</source>
        <translation>Sídney</translation>
    </message>
    <message>
        <source>África do Sul</source>
        <translation>Sudáfrica</translation>
    </message>
    <message>
        <source>Joanesburgo</source>
        <translation>Johannesburgo</translation>
    </message>
    <message>
        <source>Emirados Árabes Unidos</source>
        <translation>Emiratos Árabes Unidos</translation>
    </message>
    <message>
        <source>Dubai</source>
        <translation>Dubái</translation>
    </message>
</context>
<context>
    <name>RouteRow</name>
    <message>
        <source>ESCOLHIDA</source>
        <translation>ELEGIDA</translation>
    </message>
    <message>
        <source>MELHOR</source>
        <translation>MEJOR</translation>
    </message>
    <message>
        <source>EM USO</source>
        <translation>EN USO</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Verificando...</source>
        <translation>Verificando...</translation>
    </message>
    <message>
        <source>Você está na versão mais recente. Verificado em %1.</source>
        <translation>Tienes la versión más reciente. Verificado el %1.</translation>
    </message>
    <message>
        <source>Versão %1 disponível.</source>
        <translation>Versión %1 disponible.</translation>
    </message>
    <message>
        <source>Baixando a versão %1 — %2%</source>
        <translation>Descargando la versión %1 — %2%</translation>
    </message>
    <message>
        <source>Abrindo o instalador...</source>
        <translation>Abriendo el instalador...</translation>
    </message>
    <message>
        <source>Ainda não verificado nesta sessão.</source>
        <translation>Todavía no verificado en esta sesión.</translation>
    </message>
    <message>
        <source>A rota continua ligada. Para encerrar, use Sair no ícone da bandeja.</source>
        <translation>La ruta sigue activa. Para cerrar, usa Salir en el ícono de la bandeja.</translation>
    </message>
    <message>
        <source>Encerra o app e desliga a rota.</source>
        <translation>Cierra la app y desactiva la ruta.</translation>
    </message>
    <message>
        <source>O app pergunta se vai para a bandeja ou se encerra.</source>
        <translation>La app pregunta si va a la bandeja o si se cierra.</translation>
    </message>
    <message>
        <source>sem sessão</source>
        <translation>sin sesión</translation>
    </message>
    <message>
        <source>Preferências</source>
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>Ajustes do aplicativo e do túnel.</source>
        <translation>Ajustes de la aplicación y del túnel.</translation>
    </message>
    <message>
        <source>Atualizações</source>
        <translation>Actualizaciones</translation>
    </message>
    <message>
        <source>Inicialização</source>
        <translation>Arranque</translation>
    </message>
    <message>
        <source>Túnel</source>
        <translation>Túnel</translation>
    </message>
    <message>
        <source>Diagnóstico</source>
        <translation>Diagnóstico</translation>
    </message>
    <message>
        <source>Sessão</source>
        <translation>Sesión</translation>
    </message>
    <message>
        <source>ATUALIZAÇÕES</source>
        <translation>ACTUALIZACIONES</translation>
    </message>
    <message>
        <source>Versão instalada: %1</source>
        <translation>Versión instalada: %1</translation>
    </message>
    <message>
        <source>Verificar agora</source>
        <translation>Verificar ahora</translation>
    </message>
    <message>
        <source>Atualizar agora</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>Atualizar automaticamente</source>
        <translation>Actualizar automáticamente</translation>
    </message>
    <message>
        <source>Ao abrir, instala a versão nova sozinho (com a rota ligada, espera ela desligar). A cada 6 horas, só avisa.</source>
        <translation>Al abrir, instala la versión nueva por sí solo (con la ruta activa, espera a que se desactive). Cada 6 horas, solo avisa.</translation>
    </message>
    <message>
        <source>INICIALIZAÇÃO</source>
        <translation>ARRANQUE</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Automático</source>
        <translation>Automático</translation>
    </message>
    <message>
        <source>Abre minimizado, só com o ícone na bandeja.</source>
        <translation>Abre minimizado, solo con el ícono en la bandeja.</translation>
    </message>
    <message>
        <source>Ao fechar a janela</source>
        <translation>Al cerrar la ventana</translation>
    </message>
    <message>
        <source>Perguntar</source>
        <translation>Preguntar</translation>
    </message>
    <message>
        <source>Ir para a bandeja</source>
        <translation>Ir a la bandeja</translation>
    </message>
    <message>
        <source>Fechar o app</source>
        <translation>Cerrar la app</translation>
    </message>
    <message>
        <source>TÚNEL</source>
        <translation>TÚNEL</translation>
    </message>
    <message>
        <source>Usar várias rotas ao mesmo tempo (multipath)</source>
        <translation>Usar varias rutas al mismo tiempo (multipath)</translation>
    </message>
    <message>
        <source>Cada pacote do jogo sai por até %1 rotas e vale a que chegar primeiro. Reduz perda e picos; usa mais upload.</source>
        <translation>Cada paquete del juego sale por hasta %1 rutas y vale el que llegue primero. Reduce pérdida y picos; usa más subida.</translation>
    </message>
    <message>
        <source>Reconectar o jogo ao ligar o túnel</source>
        <translation>Reconectar el juego al activar el túnel</translation>
    </message>
    <message>
        <source>Jogo que já estava conectado (como o World of Warcraft) é desconectado na hora, para entrar de novo já pela rota. Desligado, a conexão atual continua direta até você sair e entrar no jogo.</source>
        <translation>Un juego que ya estaba conectado (como World of Warcraft) se desconecta en el momento, para volver a entrar ya por la ruta. Desactivado, la conexión actual sigue directa hasta que salgas y vuelvas a entrar al juego.</translation>
    </message>
    <message>
        <source>A mudança vale a partir da próxima conexão.</source>
        <translation>El cambio vale a partir de la próxima conexión.</translation>
    </message>
    <message>
        <source>DIAGNÓSTICO</source>
        <translation>DIAGNÓSTICO</translation>
    </message>
    <message>
        <source>Programa do túnel ausente (%1).</source>
        <translation>Falta el programa del túnel (%1).</translation>
    </message>
    <message>
        <source>Programa do túnel recusado. %1</source>
        <translation>Programa del túnel rechazado. %1</translation>
    </message>
    <message>
        <source>O túnel não relatou erro.</source>
        <translation>El túnel no informó ningún error.</translation>
    </message>
    <message>
        <source>Último erro do túnel: %1</source>
        <translation>Último error del túnel: %1</translation>
    </message>
    <message>
        <source>O Quorvel já roda como administrador: o túnel liga sem aviso.</source>
        <translation>Quorvel ya se ejecuta como administrador: el túnel se inicia sin aviso.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: o pkexec não foi encontrado. Instale o pacote pkexec.</source>
        <translation>Sin aviso de administrador: no se encontró pkexec. Instale el paquete pkexec.</translation>
    </message>
    <message>
        <source>Conferindo se o aviso de administrador pode aparecer...</source>
        <translation>Comprobando si el aviso de administrador puede aparecer...</translation>
    </message>
    <message>
        <source>Nenhum relatório de falha guardado.</source>
        <translation>Ningún reporte de falla guardado.</translation>
    </message>
    <message>
        <source>%1 relatório(s) de falha guardado(s). Último: %2.</source>
        <translation>%1 reporte(s) de falla guardado(s). Último: %2.</translation>
    </message>
    <message>
        <source>Conferir de novo</source>
        <translation>Revisar de nuevo</translation>
    </message>
    <message>
        <source>Abrir pasta</source>
        <translation>Abrir carpeta</translation>
    </message>
    <message>
        <source>Enviando...</source>
        <translation>Enviando...</translation>
    </message>
    <message>
        <source>Enviar relatórios</source>
        <translation>Enviar reportes</translation>
    </message>
    <message>
        <source>Apagar</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Os relatórios ficam só neste computador até você clicar em Enviar. Eles não incluem senha nem token de sessão.</source>
        <translation>Los reportes quedan solo en esta computadora hasta que hagas clic en Enviar. No incluyen contraseña ni token de sesión.</translation>
    </message>
    <message>
        <source>SESSÃO</source>
        <translation>SESIÓN</translation>
    </message>
    <message>
        <source>A sessão fica guardada cifrada (AES-256-GCM) com uma chave que só este usuário pode ler.</source>
        <translation>La sesión queda guardada cifrada (AES-256-GCM) con una clave que solo este usuario puede leer.</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>Automático segue o idioma do sistema</source>
        <translation>Automático sigue el idioma del sistema</translation>
    </message>
    <message>
        <source>Iniciar com o sistema</source>
        <translation>Iniciar con el sistema</translation>
    </message>
    <message>
        <source>Camada de captura (filas do netfilter e dispositivo TUN) encontrada.</source>
        <translation>Capa de captura (colas de netfilter y dispositivo TUN) encontrada.</translation>
    </message>
    <message>
        <source>Camada de captura ausente. O túnel precisa do iptables e do dispositivo /dev/net/tun: instale o iptables e carregue o módulo tun.</source>
        <translation>Falta la capa de captura. El túnel necesita iptables y el dispositivo /dev/net/tun: instala iptables y carga el módulo tun.</translation>
    </message>
    <message>
        <source>Sem bandeja nesta área de trabalho: a janela é minimizada e a rota continua ligada.</source>
        <translation>Sin bandeja en este escritorio: la ventana se minimiza y la ruta sigue activa.</translation>
    </message>
    <message>
        <source>O app pergunta se minimiza a janela ou se encerra.</source>
        <translation>La app pregunta si minimiza la ventana o si se cierra.</translation>
    </message>
    <message>
        <source>Abre minimizado no painel.</source>
        <translation>Se abre minimizada en el panel.</translation>
    </message>
    <message>
        <source>Minimizar</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Programa do túnel encontrado (%1).</source>
        <translation>Programa del túnel encontrado (%1).</translation>
    </message>
    <message>
        <source>Aviso de administrador: o pkexec e o polkit respondem nesta sessão de login. O agente de autenticação só se confirma ao ligar a rota.</source>
        <translation>Aviso de administrador: pkexec y polkit responden en esta sesión de inicio. El agente de autenticación solo se confirma al activar la ruta.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: o barramento do sistema (D-Bus) não está rodando, e o polkit depende dele.</source>
        <translation>Sin aviso de administrador: el bus del sistema (D-Bus) no está en ejecución, y polkit depende de él.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: o polkit não responde no barramento do sistema. Confira se o serviço polkit (pacote polkitd) está rodando.</source>
        <translation>Sin aviso de administrador: polkit no responde en el bus del sistema. Comprueba que el servicio polkit (paquete polkitd) esté en ejecución.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: o Quorvel não está numa sessão de login do systemd-logind, então nenhum agente do polkit pode pedir a senha por ele.</source>
        <translation>Sin aviso de administrador: Quorvel no está en una sesión de inicio de systemd-logind, así que ningún agente de polkit puede pedir la contraseña por él.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: ao ligar a rota, o pkexec não achou um agente de autenticação do polkit nesta sessão. Instale um (como mate-polkit ou lxpolkit) e entre de novo.</source>
        <translation>Sin aviso de administrador: al activar la ruta, pkexec no encontró un agente de autenticación de polkit en esta sesión. Instala uno (como mate-polkit o lxpolkit) y vuelve a iniciar sesión.</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Início</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Jogos</source>
        <translation>Juegos</translation>
    </message>
    <message>
        <source>Rotas</source>
        <translation>Rutas</translation>
    </message>
    <message>
        <source>Boost</source>
        <translation>Boost</translation>
    </message>
    <message>
        <source>Sessões</source>
        <translation>Sesiones</translation>
    </message>
    <message>
        <source>Histórico</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Rede</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Reportar</source>
        <translation>Reportar</translation>
    </message>
    <message>
        <source>Ajustes</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Conta</source>
        <translation>Cuenta</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>Ligando o túnel · %1</source>
        <translation>Iniciando el túnel · %1</translation>
    </message>
    <message>
        <source>Conectado · %1</source>
        <translation>Conectado · %1</translation>
    </message>
    <message>
        <source>Conexão automática ligada</source>
        <translation>Conexión automática activada</translation>
    </message>
    <message>
        <source>Conexão automática desligada</source>
        <translation>Conexión automática desactivada</translation>
    </message>
    <message>
        <source>Conexão automática</source>
        <translation>Conexión automática</translation>
    </message>
    <message>
        <source>Rota desligada · %1</source>
        <translation>Ruta desactivada · %1</translation>
    </message>
    <message>
        <source>Rota sem túnel · %1</source>
        <translation>Ruta sin túnel · %1</translation>
    </message>
</context>
<context>
    <name>TunnelPlan</name>
    <message>
        <source>O túnel precisa de permissão de administrador.</source>
        <translation>El túnel necesita permiso de administrador.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta local que leva as conexões TCP do jogo ao relay. Verifique o firewall.</source>
        <translation>No se pudo abrir el puerto local que lleva las conexiones TCP del juego al relay. Revisa el firewall.</translation>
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
    <message>
        <source>Nenhuma camada de captura disponível: o túnel precisa do iptables (filas do netfilter) e do dispositivo /dev/net/tun. Instale o iptables e carregue os módulos tun e nfnetlink_queue.</source>
        <translation>No hay ninguna capa de captura disponible: el túnel necesita iptables (colas de netfilter) y el dispositivo /dev/net/tun. Instala iptables y carga los módulos tun y nfnetlink_queue.</translation>
    </message>
    <message>
        <source>A camada de quadros (filtros do tc e dispositivos TAP) não conseguiu ligar a captura nas placas de rede. Conecte de novo.</source>
        <translation>La capa de tramas (filtros de tc y dispositivos TAP) no pudo activar la captura en los adaptadores de red. Conéctate de nuevo.</translation>
    </message>
    <message>
        <source>O sistema recusou a captura do túnel mesmo com permissão de administrador. Confira se o AppArmor ou o SELinux bloqueia o Quorvel.</source>
        <translation>El sistema rechazó la captura del túnel incluso con permisos de administrador. Revisa si AppArmor o SELinux bloquean Quorvel.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a fila de captura do netfilter. Outro programa de túnel pode estar usando a mesma fila.</source>
        <translation>No se pudo abrir la cola de captura de netfilter. Puede que otro programa de túnel esté usando la misma cola.</translation>
    </message>
    <message>
        <source>O túnel não conseguiu abrir os sockets de rede do sistema. Conecte de novo.</source>
        <translation>El túnel no pudo abrir los sockets de red del sistema. Conéctate de nuevo.</translation>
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
<context>
    <name>UpcomingRoute</name>
    <message>
        <source>EM BREVE</source>
        <translation>PRÓXIMAMENTE</translation>
    </message>
</context>
<context>
    <name>UpdateBar</name>
    <message>
        <source>Abrindo o instalador da versão %1...</source>
        <translation>Abriendo el instalador de la versión %1...</translation>
    </message>
    <message>
        <source>Baixando a versão %1 — %2%</source>
        <translation>Descargando la versión %1 — %2%</translation>
    </message>
    <message>
        <source>Versão %1 disponível (obrigatória)</source>
        <translation>Versión %1 disponible (obligatoria)</translation>
    </message>
    <message>
        <source>Versão %1 disponível</source>
        <translation>Versión %1 disponible</translation>
    </message>
    <message>
        <source>Atualizar agora</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <source>Manifesto de atualização sem assinatura. Nada foi instalado.</source>
        <translation>Manifiesto de actualización sin firma. No se instaló nada.</translation>
    </message>
    <message>
        <source>A assinatura do manifesto de atualização não confere. Nada foi instalado.</source>
        <translation>La firma del manifiesto de actualización no coincide. No se instaló nada.</translation>
    </message>
    <message>
        <source>Manifesto de atualização inválido.</source>
        <translation>Manifiesto de actualización no válido.</translation>
    </message>
    <message>
        <source>Endereço de atualização inválido.</source>
        <translation>Dirección de actualización no válida.</translation>
    </message>
    <message>
        <source>Não foi possível consultar atualizações (%1).</source>
        <translation>No se pudo buscar actualizaciones (%1).</translation>
    </message>
    <message>
        <source>Manifesto de atualização sem versão.</source>
        <translation>El manifiesto de actualización no tiene versión.</translation>
    </message>
    <message>
        <source>Manifesto de atualização incompleto (url/sha256).</source>
        <translation>Manifiesto de actualización incompleto (url/sha256).</translation>
    </message>
    <message>
        <source>Não foi possível criar a pasta da atualização.</source>
        <translation>No se pudo crear la carpeta de la actualización.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o instalador em %1.</source>
        <translation>No se pudo guardar el instalador en %1.</translation>
    </message>
    <message>
        <source>Falha ao baixar a atualização (%1).</source>
        <translation>Error al descargar la actualización (%1).</translation>
    </message>
    <message>
        <source>O instalador baixado não confere com o esperado. Nada foi instalado.</source>
        <translation>El instalador descargado no coincide con lo esperado. No se instaló nada.</translation>
    </message>
    <message>
        <source>O download da atualização parou: nada chegou em %1 s. Tente de novo.</source>
        <translation>La descarga de la actualización se detuvo: no llegó nada en %1 s. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>O instalador guardado não confere mais com o esperado. Nada foi instalado.</source>
        <translation>El instalador guardado ya no coincide con lo esperado. No se instaló nada.</translation>
    </message>
    <message>
        <source>O instalador de atualizações recusou o manifesto: a assinatura não é a do Quorvel. Nada foi instalado.</source>
        <translation>El instalador de actualizaciones rechazó el manifiesto: la firma no es la de Quorvel. No se instaló nada.</translation>
    </message>
    <message>
        <source>O instalador de atualizações não conseguiu gravar o pacote: falta espaço em disco? Nada foi instalado.</source>
        <translation>El instalador de actualizaciones no pudo escribir el paquete: ¿falta espacio en disco? No se instaló nada.</translation>
    </message>
    <message>
        <source>Não foi possível preparar o instalador.</source>
        <translation>No se pudo preparar el instalador.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o instalador baixado.</source>
        <translation>No se pudo abrir el instalador descargado.</translation>
    </message>
    <message>
        <source>A assinatura digital do instalador não é a do Quorvel. Nada foi instalado.</source>
        <translation>La firma digital del instalador no es la de Quorvel. No se instaló nada.</translation>
    </message>
    <message>
        <source>Instalação cancelada no pedido de administrador do sistema.</source>
        <translation>Instalación cancelada en la solicitud de administrador del sistema.</translation>
    </message>
    <message>
        <source>O pacote da atualização não é mais novo que o Quorvel instalado. Nada foi instalado.</source>
        <translation>El paquete de la actualización no es más nuevo que el Quorvel instalado. No se instaló nada.</translation>
    </message>
    <message>
        <source>O instalador de atualizações do Quorvel não é confiável: reinstale o Quorvel. Nada foi instalado.</source>
        <translation>El instalador de actualizaciones de Quorvel no es de confianza: reinstala Quorvel. No se instaló nada.</translation>
    </message>
    <message>
        <source>Não foi possível instalar a atualização (erro %1).</source>
        <translation>No se pudo instalar la actualización (error %1).</translation>
    </message>
    <message>
        <source>Instalação não autorizada: a senha de administrador não foi aceita. Tente de novo. Nada foi instalado.</source>
        <translation>Instalación no autorizada: la contraseña de administrador no fue aceptada. Inténtalo de nuevo. No se instaló nada.</translation>
    </message>
    <message>
        <source>Instalação não autorizada: não há um agente de autenticação (polkit) nesta sessão para pedir a senha de administrador. Nada foi instalado.</source>
        <translation>Instalación no autorizada: no hay un agente de autenticación (polkit) en esta sesión para pedir la contraseña de administrador. No se instaló nada.</translation>
    </message>
    <message>
        <source>O pedido de permissão de administrador falhou (%1). Nada foi instalado.</source>
        <translation>La solicitud de permiso de administrador falló (%1). No se instaló nada.</translation>
    </message>
</context>
</TS>
