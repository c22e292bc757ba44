<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>AccountPage</name>
    <message>
        <source>Minha conta</source>
        <translation>My account</translation>
    </message>
    <message>
        <source>E-mail não verificado</source>
        <translation>Email not verified</translation>
    </message>
    <message>
        <source>E-mail verificado</source>
        <translation>Email verified</translation>
    </message>
    <message>
        <source>Duas etapas ativa</source>
        <translation>Two-step on</translation>
    </message>
    <message>
        <source>Duas etapas desligada</source>
        <translation>Two-step off</translation>
    </message>
    <message>
        <source>Membro desde</source>
        <translation>Member since</translation>
    </message>
    <message>
        <source>ID da conta</source>
        <translation>Account ID</translation>
    </message>
    <message>
        <source>SESSÕES</source>
        <translation>SESSIONS</translation>
    </message>
    <message>
        <source>conexões pelo Quorvel</source>
        <translation>connections through Quorvel</translation>
    </message>
    <message>
        <source>TEMPO COM ROTA</source>
        <translation>TIME ON ROUTE</translation>
    </message>
    <message>
        <source>somando todas as sessões</source>
        <translation>across all sessions</translation>
    </message>
    <message>
        <source>PING MÉDIO</source>
        <translation>AVERAGE PING</translation>
    </message>
    <message>
        <source>média das sessões</source>
        <translation>session average</translation>
    </message>
    <message>
        <source>JOGO MAIS USADO</source>
        <translation>MOST PLAYED GAME</translation>
    </message>
    <message>
        <source>nenhuma sessão ainda</source>
        <translation>no sessions yet</translation>
    </message>
    <message>
        <source>1 sessão</source>
        <translation>1 session</translation>
    </message>
    <message>
        <source>%1 sessões</source>
        <translation>%1 sessions</translation>
    </message>
    <message>
        <source>SEGURANÇA</source>
        <translation>SECURITY</translation>
    </message>
    <message>
        <source>Senha</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Ao trocar, os outros aparelhos saem da conta.</source>
        <translation>Changing it signs out your other devices.</translation>
    </message>
    <message>
        <source>Trocar senha</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>Verificação em duas etapas</source>
        <translation>Two-step verification</translation>
    </message>
    <message>
        <source>Ativa: o login pede o código do autenticador.</source>
        <translation>On: sign-in asks for the authenticator code.</translation>
    </message>
    <message>
        <source>Proteja a conta com um código do autenticador.</source>
        <translation>Protect your account with an authenticator code.</translation>
    </message>
    <message>
        <source>Configurar no site</source>
        <translation>Set up on the website</translation>
    </message>
    <message>
        <source>Sessões abertas</source>
        <translation>Open sessions</translation>
    </message>
    <message>
        <source>Clique de novo para confirmar.</source>
        <translation>Click again to confirm.</translation>
    </message>
    <message>
        <source>Sai da conta neste e em todos os outros aparelhos.</source>
        <translation>Signs out on this and every other device.</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Sair de tudo</source>
        <translation>Sign out everywhere</translation>
    </message>
    <message>
        <source>Sair da conta</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>NO SITE DO QUORVEL</source>
        <translation>ON THE QUORVEL WEBSITE</translation>
    </message>
    <message>
        <source>Indique e ganhe</source>
        <translation>Refer and earn</translation>
    </message>
    <message>
        <source>Seu link de indicação e as comissões</source>
        <translation>Your referral link and commissions</translation>
    </message>
    <message>
        <source>Configurações da conta</source>
        <translation>Account settings</translation>
    </message>
    <message>
        <source>Nome, e-mail e recuperação de senha</source>
        <translation>Name, email and password recovery</translation>
    </message>
    <message>
        <source>Versão %1 · nova versão %2 disponível</source>
        <translation>Version %1 · version %2 available</translation>
    </message>
    <message>
        <source>Quorvel versão %1</source>
        <translation>Quorvel version %1</translation>
    </message>
    <message>
        <source>Atualizar agora</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Procurar atualização</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Use pelo menos 8 caracteres. Os outros aparelhos vão sair da conta.</source>
        <translation>Use at least 8 characters. Your other devices will be signed out.</translation>
    </message>
    <message>
        <source>Senha atual</source>
        <translation>Current password</translation>
    </message>
    <message>
        <source>Nova senha</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Repita a nova senha</source>
        <translation>Repeat the new password</translation>
    </message>
    <message>
        <source>As senhas novas não são iguais.</source>
        <translation>The new passwords don&apos;t match.</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Salvando…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>Salvar senha</source>
        <translation>Save password</translation>
    </message>
    <message>
        <source>Não foi possível abrir um navegador</source>
        <translation>Couldn&apos;t open a browser</translation>
    </message>
    <message>
        <source>Abra este endereço em um navegador para continuar no site do Quorvel.</source>
        <translation>Open this address in a browser to continue on the Quorvel website.</translation>
    </message>
</context>
<context>
    <name>AddressCopy</name>
    <message>
        <source>Endereço do site</source>
        <translation>Website address</translation>
    </message>
    <message>
        <source>Copiado</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Copiar</source>
        <translation>Copy</translation>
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
    <name>AuthController</name>
    <message>
        <source>Sem conexão com o servidor. Verifique a internet e tente de novo.</source>
        <translation>Can&apos;t reach the server. Check your internet connection and try again.</translation>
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
        <translation>Couldn&apos;t change the password right now.</translation>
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
        <translation>Couldn&apos;t start the browser sign-in right now.</translation>
    </message>
    <message>
        <source>Resposta inválida do servidor.</source>
        <translation>Invalid response from the server.</translation>
    </message>
    <message>
        <source>Não foi possível entrar. Tente de novo.</source>
        <translation>Couldn&apos;t sign in. Please try again.</translation>
    </message>
    <message>
        <source>O tempo para entrar pelo navegador acabou. Tente de novo.</source>
        <translation>The time to sign in through the browser ran out. Please try again.</translation>
    </message>
</context>
<context>
    <name>AutoConnect</name>
    <message>
        <source>Sem rota: direto %1 ms, melhor rota %2 ms</source>
        <translation>No route: direct %1 ms, best route %2 ms</translation>
    </message>
    <message>
        <source>A rota estava deixando %1 mais lento (%2 ms contra %3 ms direto): desligada.</source>
        <translation>The route was making %1 slower (%2 ms against %3 ms direct): turned off.</translation>
    </message>
</context>
<context>
    <name>BoostController</name>
    <message>
        <source>%1 de %2 programas</source>
        <translation>%1 of %2 programs</translation>
    </message>
    <message>
        <source>%1 liberados</source>
        <translation>%1 freed</translation>
    </message>
    <message>
        <source>Memória já estava enxuta</source>
        <translation>Memory was already lean</translation>
    </message>
    <message>
        <source>Não foi possível preparar a limpeza profunda.</source>
        <translation>Could not prepare the deep clean.</translation>
    </message>
    <message>
        <source>sem resposta</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>%1 programas</source>
        <translation>%1 programs</translation>
    </message>
    <message>
        <source>lista de espera</source>
        <translation>standby list</translation>
    </message>
    <message>
        <source>cache de arquivos</source>
        <translation>file cache</translation>
    </message>
    <message>
        <source>Limpeza profunda cancelada (precisa da permissão de administrador).</source>
        <translation>Deep clean cancelled (needs administrator permission).</translation>
    </message>
    <message>
        <source>%1 acalmados</source>
        <translation>%1 calmed</translation>
    </message>
    <message>
        <source>Ativo</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Já estava</source>
        <translation>Already set</translation>
    </message>
    <message>
        <source>Prioridade alta</source>
        <translation>High priority</translation>
    </message>
    <message>
        <source>Sem economia de energia</source>
        <translation>No power saving</translation>
    </message>
    <message>
        <source>Apps em segundo plano</source>
        <translation>Background apps</translation>
    </message>
    <message>
        <source>Núcleos de desempenho</source>
        <translation>Performance cores</translation>
    </message>
    <message>
        <source>Analisando...</source>
        <translation>Analysing...</translation>
    </message>
    <message>
        <source>%1 podem ser apagados</source>
        <translation>%1 can be deleted</translation>
    </message>
    <message>
        <source>Limpando...</source>
        <translation>Cleaning...</translation>
    </message>
    <message>
        <source>%1 apagados</source>
        <translation>%1 deleted</translation>
    </message>
    <message>
        <source> · %1 em uso ficaram</source>
        <translation> · %1 in use were kept</translation>
    </message>
    <message>
        <source>1 arquivo (menos de 1 MB)</source>
        <translation>1 file (under 1 MB)</translation>
    </message>
    <message>
        <source>%1 arquivos (menos de 1 MB)</source>
        <translation>%1 files (under 1 MB)</translation>
    </message>
    <message>
        <source>não foi possível: requer administrador</source>
        <translation>not possible: requires administrator</translation>
    </message>
    <message>
        <source>Memória não liberada</source>
        <translation>Memory not freed</translation>
    </message>
    <message>
        <source>Linux recusou</source>
        <translation>Linux refused</translation>
    </message>
    <message>
        <source>Perfil de desempenho</source>
        <translation>Performance profile</translation>
    </message>
    <message>
        <source>Indisponível: o gamemode não está instalado ou não responde</source>
        <translation>Unavailable: gamemode isn&apos;t installed or isn&apos;t answering</translation>
    </message>
    <message>
        <source>Ativo: o gamemoded cuida do jogo aberto</source>
        <translation>Active: gamemoded is tuning the running game</translation>
    </message>
    <message>
        <source>O gamemoded recusou o jogo aberto</source>
        <translation>gamemoded turned the running game down</translation>
    </message>
    <message>
        <source>O gamemoded ajusta o sistema enquanto o jogo roda</source>
        <translation>gamemoded tunes the system while the game runs</translation>
    </message>
    <message>
        <source>Indisponível neste sistema</source>
        <translation>Unavailable on this system</translation>
    </message>
    <message>
        <source>gamemoded recusou</source>
        <translation>gamemoded refused</translation>
    </message>
    <message>
        <source>Modo de jogo (GameMode)</source>
        <translation>Game mode (GameMode)</translation>
    </message>
    <message>
        <source>Limpeza profunda cancelada: a senha de administrador não foi aceita. Tente de novo.</source>
        <translation>Deep clean cancelled: the administrator password was not accepted. Try again.</translation>
    </message>
    <message>
        <source>Limpeza profunda cancelada: nenhum pedido de permissão de administrador pôde ser mostrado, pois falta um agente de autenticação do polkit nesta sessão.</source>
        <translation>Deep clean cancelled: no administrator prompt could be shown, since this session has no polkit authentication agent.</translation>
    </message>
    <message>
        <source>Limpeza profunda cancelada: o pedido de permissão de administrador falhou (%1).</source>
        <translation>Deep clean cancelled: the administrator permission request failed (%1).</translation>
    </message>
</context>
<context>
    <name>BoostPage</name>
    <message>
        <source>Automática</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Profunda</source>
        <translation>Deep</translation>
    </message>
    <message>
        <source>Nenhum jogo aberto</source>
        <translation>No game running</translation>
    </message>
    <message>
        <source>Abra um jogo do catálogo</source>
        <translation>Open a game from the library</translation>
    </message>
    <message>
        <source>Boost desligado</source>
        <translation>Boost off</translation>
    </message>
    <message>
        <source>Boost</source>
        <translation>Boost</translation>
    </message>
    <message>
        <source>Libera memória, dá prioridade ao jogo aberto e limpa o que o PC acumula.</source>
        <translation>Frees memory, prioritizes the running game and cleans up what your PC piles up.</translation>
    </message>
    <message>
        <source>Memória</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>Esvazia a memória parada dos programas. O jogo e o anticheat nunca são tocados.</source>
        <translation>Empties idle memory from programs. The game and anti-cheat are never touched.</translation>
    </message>
    <message>
        <source>%1 de %2 GB</source>
        <translation>%1 of %2 GB</translation>
    </message>
    <message>
        <source>Liberando...</source>
        <translation>Freeing...</translation>
    </message>
    <message>
        <source>Liberar memória</source>
        <translation>Free memory</translation>
    </message>
    <message>
        <source>Limpeza profunda</source>
        <translation>Deep clean</translation>
    </message>
    <message>
        <source>Limpar sozinho</source>
        <translation>Auto clean</translation>
    </message>
    <message>
        <source>Quando a memória passar do limite (no máximo a cada 5 min)</source>
        <translation>When memory goes over the limit (at most every 5 min)</translation>
    </message>
    <message>
        <source>HISTÓRICO</source>
        <translation>HISTORY</translation>
    </message>
    <message>
        <source>Nenhuma limpeza ainda</source>
        <translation>No cleanups yet</translation>
    </message>
    <message>
        <source>Boost do jogo</source>
        <translation>Game boost</translation>
    </message>
    <message>
        <source>Liga sozinho quando o jogo abre e desfaz tudo quando ele fecha.</source>
        <translation>Turns on when the game opens and undoes everything when it closes.</translation>
    </message>
    <message>
        <source>Prioridade alta para o jogo</source>
        <translation>High priority for the game</translation>
    </message>
    <message>
        <source>O processador atende o jogo antes dos outros programas</source>
        <translation>The CPU serves the game before other programs</translation>
    </message>
    <message>
        <source>Sem economia de energia</source>
        <translation>No power saving</translation>
    </message>
    <message>
        <source>Liberar memória ao abrir o jogo</source>
        <translation>Free memory when the game opens</translation>
    </message>
    <message>
        <source>Acalmar apps em segundo plano</source>
        <translation>Calm background apps</translation>
    </message>
    <message>
        <source>Navegador, launchers e afins com prioridade baixa (Discord e OBS ficam de fora)</source>
        <translation>Browsers, launchers and the like at low priority (Discord and OBS are excluded)</translation>
    </message>
    <message>
        <source>Preferir núcleos de desempenho</source>
        <translation>Prefer performance cores</translation>
    </message>
    <message>
        <source>Processadores Intel híbridos (núcleos P e E)</source>
        <translation>Intel hybrid CPUs (P-cores and E-cores)</translation>
    </message>
    <message>
        <source>Limpeza do PC</source>
        <translation>PC cleanup</translation>
    </message>
    <message>
        <source>Arquivos que os programas refazem sozinhos. Senhas, favoritos e histórico ficam.</source>
        <translation>Files that programs rebuild on their own. Passwords, bookmarks and history are kept.</translation>
    </message>
    <message>
        <source>Analisando...</source>
        <translation>Analyzing...</translation>
    </message>
    <message>
        <source>Analisar</source>
        <translation>Analyze</translation>
    </message>
    <message>
        <source>Limpando...</source>
        <translation>Cleaning...</translation>
    </message>
    <message>
        <source>Limpar</source>
        <translation>Clean</translation>
    </message>
    <message>
        <source>O Linux não freia um programa sozinho; o clock segue o perfil de energia</source>
        <translation>Linux doesn&apos;t slow a single program down; clock speed follows the power profile</translation>
    </message>
    <message>
        <source>Perfil de desempenho</source>
        <translation>Performance profile</translation>
    </message>
    <message>
        <source>Só enquanto joga; o perfil anterior volta depois</source>
        <translation>Only while playing; your previous profile comes back afterward</translation>
    </message>
    <message>
        <source>Linux para jogos</source>
        <translation>Linux for gaming</translation>
    </message>
    <message>
        <source>Vale só enquanto o jogo roda; nada fica mudado depois.</source>
        <translation>Applies only while the game runs; nothing stays changed afterward.</translation>
    </message>
    <message>
        <source>Modo de jogo (GameMode)</source>
        <translation>Game mode (GameMode)</translation>
    </message>
    <message>
        <source>Gravação em segundo plano</source>
        <translation>Background recording</translation>
    </message>
    <message>
        <source>Não existe neste sistema: o Linux não grava o jogo por conta própria</source>
        <translation>Not on this system: Linux doesn&apos;t record your game on its own</translation>
    </message>
    <message>
        <source>Aplicando o boost...</source>
        <translation>Applying the boost...</translation>
    </message>
    <message>
        <source>Nenhum ajuste em vigor</source>
        <translation>No tweak in effect</translation>
    </message>
    <message>
        <source>Ativo: %1 de %2 ajustes em vigor</source>
        <translation>Active: %1 of %2 tweaks in effect</translation>
    </message>
    <message>
        <source>Sem permissão para liberar</source>
        <translation>No permission to free memory</translation>
    </message>
    <message>
        <source>Sem permissão para liberar a memória de outros programas: só a limpeza profunda, que pede a senha de administrador</source>
        <translation>No permission to free other programs&apos; memory: only the deep clean, which asks for the administrator password</translation>
    </message>
    <message>
        <source>Indisponível neste sistema: não há perfis de energia (power-profiles-daemon) nem governador de CPU para trocar</source>
        <translation>Unavailable on this system: there are no power profiles (power-profiles-daemon) and no CPU governor to switch</translation>
    </message>
    <message>
        <source>Indisponível neste sistema: todos os núcleos do processador são do mesmo tipo</source>
        <translation>Unavailable on this system: all of the processor&apos;s cores are of the same kind</translation>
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
        <translation>or with email</translation>
    </message>
</context>
<context>
    <name>BugReporter</name>
    <message>
        <source>Conte um pouco mais (pelo menos 10 letras).</source>
        <translation>Tell us a bit more (at least 10 letters).</translation>
    </message>
    <message>
        <source>Não foi possível enviar agora.</source>
        <translation>Couldn&apos;t send it right now.</translation>
    </message>
    <message>
        <source>Sem conexão com o servidor. Tente de novo em instantes.</source>
        <translation>No connection to the server. Try again in a moment.</translation>
    </message>
</context>
<context>
    <name>CaptureController</name>
    <message>
        <source>sluicer nao encontrado. Reinstale o Quorvel.</source>
        <translation>sluicer not found. Reinstall Quorvel.</translation>
    </message>
    <message>
        <source>Camada de captura ausente (iptables NFQUEUE / TUN). Instale o que falta e reinstale o Quorvel.</source>
        <translation>Capture layer missing (iptables NFQUEUE / TUN). Install what is missing and reinstall Quorvel.</translation>
    </message>
    <message>
        <source>O servidor enviou uma rota sem endereço ou porta válidos.</source>
        <translation>The server sent a route without a valid address or port.</translation>
    </message>
    <message>
        <source>Sem acesso à rota agora (ingresso ausente ou vencido). Conecte de novo.</source>
        <translation>No access to the route right now (ticket missing or expired). Connect again.</translation>
    </message>
    <message>
        <source>Nenhum range de portas para capturar.</source>
        <translation>No port range to capture.</translation>
    </message>
    <message>
        <source>Sem acesso à rota para as conexões TCP do jogo agora. Conecte de novo.</source>
        <translation>No access to the route for the game&apos;s TCP connections right now. Connect again.</translation>
    </message>
    <message>
        <source>A porta local %1, usada para levar as conexões TCP do jogo ao relay, está ocupada por outro programa.</source>
        <translation>Local port %1, used to carry the game&apos;s TCP connections to the relay, is taken by another program.</translation>
    </message>
    <message>
        <source>Não foi possível criar a pasta de trabalho do Quorvel em %1.</source>
        <translation>Could not create Quorvel&apos;s working folder in %1.</translation>
    </message>
    <message>
        <source>Não foi possível criar os arquivos do túnel em %1.</source>
        <translation>Could not create the tunnel&apos;s files in %1.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o canal com o túnel.</source>
        <translation>Could not open the channel to the tunnel.</translation>
    </message>
    <message>
        <source>Falha ao iniciar o tunel.</source>
        <translation>Failed to start the tunnel.</translation>
    </message>
    <message>
        <source>O helper nao respondeu READY a tempo.</source>
        <translation>The helper did not answer READY in time.</translation>
    </message>
    <message>
        <source>Permissão de administrador recusada. O túnel não foi ligado.</source>
        <translation>Administrator permission refused. The tunnel was not turned on.</translation>
    </message>
    <message>
        <source>Nao foi possivel executar o helper.</source>
        <translation>Could not run the helper.</translation>
    </message>
    <message>
        <source>Helper encerrou durante a inicializacao (codigo %1).</source>
        <translation>The helper quit while starting (code %1).</translation>
    </message>
    <message>
        <source>O túnel caiu (código %1).</source>
        <translation>The tunnel went down (code %1).</translation>
    </message>
    <message>
        <source>O túnel não recebeu a configuração do Quorvel. Conecte de novo.</source>
        <translation>The tunnel did not receive Quorvel&apos;s configuration. Connect again.</translation>
    </message>
    <message>
        <source>O túnel foi encerrado.</source>
        <translation>The tunnel was closed.</translation>
    </message>
    <message>
        <source>O jogo já estava conectado quando o túnel ligou, e essa conexão continua direta. Volte à tela de login do jogo e entre de novo para ele passar pela rota.</source>
        <translation>The game was already connected when the tunnel came on, and that connection stays direct. Go back to the game&apos;s login screen and sign in again so it goes through the route.</translation>
    </message>
    <message>
        <source>A conexão antiga do jogo foi encerrada para ele entrar na rota. Entre de novo no jogo: a nova conexão já passa pela rota.</source>
        <translation>The game&apos;s old connection was closed so it moves onto the route. Sign in to the game again: the new connection already goes through the route.</translation>
    </message>
    <message>
        <source>O jogo está conectado pela rota (1 conexão TCP).</source>
        <translation>The game is connected through the route (1 TCP connection).</translation>
    </message>
    <message>
        <source>O jogo está conectado pela rota (%1 conexões TCP).</source>
        <translation>The game is connected through the route (%1 TCP connections).</translation>
    </message>
    <message>
        <source>As conexões do jogo não chegaram ao relay. Confira se o firewall libera o Quorvel e tente outra rota.</source>
        <translation>The game&apos;s connections did not reach the relay. Check that the firewall allows Quorvel and try another route.</translation>
    </message>
    <message>
        <source>O sluicer instalado não é confiável: %1 pode ser trocado por outro usuário além do administrador (root). Reinstale o Quorvel.</source>
        <translation>The installed sluicer is not trusted: %1 could be replaced by a user other than the administrator (root). Reinstall Quorvel.</translation>
    </message>
    <message>
        <source>Nenhum pedido de permissão de administrador pôde ser mostrado: falta um agente de autenticação do polkit. Instale um (por exemplo, o pacote lxpolkit), entre de novo na sessão do computador e conecte. O túnel não foi ligado.</source>
        <translation>No administrator prompt could be shown: a polkit authentication agent is missing. Install one (for example, the lxpolkit package), log in to your desktop again and connect. The tunnel was not turned on.</translation>
    </message>
    <message>
        <source>A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado.</source>
        <translation>The administrator password was not accepted. Try again: the tunnel was not turned on.</translation>
    </message>
    <message>
        <source>O pedido de permissão de administrador falhou (%1). O túnel não foi ligado.</source>
        <translation>The administrator permission request failed (%1). The tunnel was not turned on.</translation>
    </message>
</context>
<context>
    <name>CloseDialog</name>
    <message>
        <source>Fechar o Quorvel?</source>
        <translation>Close Quorvel?</translation>
    </message>
    <message>
        <source>A rota está ligada (%1). Na bandeja ela continua ligada.</source>
        <translation>The route is on (%1). In the tray it stays on.</translation>
    </message>
    <message>
        <source>Na bandeja o app continua aberto, pronto para ligar a rota quando o jogo abrir.</source>
        <translation>In the tray the app stays open, ready to turn the route on when the game starts.</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Minimizar para a bandeja</source>
        <translation>Minimize to tray</translation>
    </message>
    <message>
        <source>Fechar o app</source>
        <translation>Close the app</translation>
    </message>
    <message>
        <source>Desliga a rota e encerra o Quorvel.</source>
        <translation>Turns the route off and quits Quorvel.</translation>
    </message>
    <message>
        <source>Encerra o Quorvel; nada conecta sozinho até abrir de novo.</source>
        <translation>Quits Quorvel; nothing connects on its own until you open it again.</translation>
    </message>
    <message>
        <source>Lembrar minha escolha</source>
        <translation>Remember my choice</translation>
    </message>
    <message>
        <source>Não pergunta de novo. Dá para mudar em Preferências › Inicialização.</source>
        <translation>Won&apos;t ask again. You can change it in Preferences › Startup.</translation>
    </message>
    <message>
        <source>Some a janela; o ícone fica na bandeja do sistema, na área de status do painel.</source>
        <translation>The window hides; the icon stays in the system tray, in the panel&apos;s status area.</translation>
    </message>
    <message>
        <source>A rota está ligada (%1). Com a janela minimizada ela continua ligada.</source>
        <translation>The route is on (%1). With the window minimized it stays on.</translation>
    </message>
    <message>
        <source>Com a janela minimizada o app continua aberto, pronto para ligar a rota quando o jogo abrir.</source>
        <translation>With the window minimized the app stays open, ready to turn the route on when the game starts.</translation>
    </message>
    <message>
        <source>Minimizar a janela</source>
        <translation>Minimize the window</translation>
    </message>
    <message>
        <source>Esta área de trabalho não mostra ícones na bandeja: a janela fica minimizada no painel e o app continua aberto.</source>
        <translation>This desktop shows no tray icons: the window stays minimized in the panel and the app keeps running.</translation>
    </message>
    <message>
        <source>O túnel da rota está ligando (%1). Na bandeja ele continua ligando.</source>
        <translation>The route&apos;s tunnel is starting (%1). In the tray it keeps starting.</translation>
    </message>
    <message>
        <source>A rota está ligada sem túnel (%1): o jogo segue direto. Na bandeja o app continua aberto.</source>
        <translation>The route is on without a tunnel (%1): the game goes direct. In the tray the app stays open.</translation>
    </message>
    <message>
        <source>O túnel da rota está ligando (%1). Com a janela minimizada ele continua ligando.</source>
        <translation>The route&apos;s tunnel is starting (%1). With the window minimized it keeps starting.</translation>
    </message>
    <message>
        <source>A rota está ligada sem túnel (%1): o jogo segue direto. Com a janela minimizada o app continua aberto.</source>
        <translation>The route is on without a tunnel (%1): the game goes direct. With the window minimized the app stays open.</translation>
    </message>
</context>
<context>
    <name>ConnectionController</name>
    <message>
        <source>Abra o jogo ou escolha um na tela Jogos antes de conectar.</source>
        <translation>Open the game or choose one on the Games page before connecting.</translation>
    </message>
    <message>
        <source>Abra %1 primeiro: a rota liga quando o jogo estiver aberto. Se ele já está aberto e não foi reconhecido, use Reportar → Jogo não aparece.</source>
        <translation>Open %1 first: the route turns on once the game is running. If it is already open and was not recognised, use Report → Game not showing.</translation>
    </message>
    <message>
        <source>Nao foi possivel iniciar a sessao.</source>
        <translation>Could not start the session.</translation>
    </message>
    <message>
        <source>%1 fechou, então a rota foi desligada. Ela liga de novo quando você abrir o jogo.</source>
        <translation>%1 closed, so the route was turned off. It turns on again when you open the game.</translation>
    </message>
</context>
<context>
    <name>ConnectionPath</name>
    <message>
        <source>ligando o túnel...</source>
        <translation>starting the tunnel...</translation>
    </message>
    <message>
        <source>medindo...</source>
        <translation>measuring...</translation>
    </message>
    <message>
        <source>sem medição</source>
        <translation>not measured</translation>
    </message>
    <message>
        <source>calculando...</source>
        <translation>calculating...</translation>
    </message>
    <message>
        <source>sem jogo</source>
        <translation>no game</translation>
    </message>
    <message>
        <source>sem rota</source>
        <translation>no route</translation>
    </message>
    <message>
        <source>relay · %1 caminhos</source>
        <translation>relay · %1 paths</translation>
    </message>
    <message>
        <source>relay</source>
        <translation>relay</translation>
    </message>
    <message>
        <source>última chamada</source>
        <translation>last call</translation>
    </message>
    <message>
        <source>%1/%2 rotas em uso</source>
        <translation>%1/%2 routes in use</translation>
    </message>
    <message>
        <source>rota em uso por %1</source>
        <translation>route in use by %1</translation>
    </message>
    <message>
        <source>nenhuma rota em uso</source>
        <translation>no route in use</translation>
    </message>
    <message>
        <source>sem túnel</source>
        <translation>no tunnel</translation>
    </message>
</context>
<context>
    <name>ConnectionPathPanel</name>
    <message>
        <source>CAMINHO DA CONEXÃO</source>
        <translation>CONNECTION PATH</translation>
    </message>
    <message>
        <source>%1 ms no total</source>
        <translation>%1 ms in total</translation>
    </message>
    <message>
        <source>Seu PC</source>
        <translation>Your PC</translation>
    </message>
    <message>
        <source>Servidor do jogo</source>
        <translation>Game server</translation>
    </message>
</context>
<context>
    <name>ConnectionsPage</name>
    <message>
        <source>ativo</source>
        <translation>active</translation>
    </message>
    <message>
        <source>erro</source>
        <translation>error</translation>
    </message>
    <message>
        <source>iniciando</source>
        <translation>starting</translation>
    </message>
    <message>
        <source>parado</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>Multipath: %1</source>
        <translation>Multipath: %1</translation>
    </message>
    <message>
        <source>Rota única</source>
        <translation>Single route</translation>
    </message>
    <message>
        <source>%1 · prioridade de pacotes ativa</source>
        <translation>%1 · packet priority on</translation>
    </message>
    <message>
        <source>Perfil: %1</source>
        <translation>Profile: %1</translation>
    </message>
    <message>
        <source>Escolha um jogo na biblioteca para habilitar o túnel.</source>
        <translation>Pick a game in the library to enable the tunnel.</translation>
    </message>
    <message>
        <source>Conexões</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>Sessão atual e conexões anteriores.</source>
        <translation>Current session and previous connections.</translation>
    </message>
    <message>
        <source>ATIVA</source>
        <translation>ACTIVE</translation>
    </message>
    <message>
        <source>NENHUMA</source>
        <translation>NONE</translation>
    </message>
    <message>
        <source>Nenhuma conexão ativa</source>
        <translation>No active connection</translation>
    </message>
    <message>
        <source>Jitter</source>
        <translation>Jitter</translation>
    </message>
    <message>
        <source>Perda</source>
        <translation>Loss</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>JOGO FORA DA ROTA</source>
        <translation>GAME OFF ROUTE</translation>
    </message>
    <message>
        <source>TÚNEL: %1</source>
        <translation>TUNNEL: %1</translation>
    </message>
    <message>
        <source>Abrir central</source>
        <translation>Open hub</translation>
    </message>
    <message>
        <source>Sessões anteriores</source>
        <translation>Previous sessions</translation>
    </message>
    <message>
        <source>sem dados</source>
        <translation>no data</translation>
    </message>
    <message>
        <source>Nenhuma sessão registrada</source>
        <translation>No sessions recorded</translation>
    </message>
    <message>
        <source>Ligando o túnel... confirme o pedido de administrador do sistema.</source>
        <translation>Starting the tunnel... confirm the system&apos;s administrator prompt.</translation>
    </message>
    <message>
        <source>Ping ao relay</source>
        <translation>Ping to relay</translation>
    </message>
    <message>
        <source>Média ao relay</source>
        <translation>Average to relay</translation>
    </message>
    <message>
        <source>rota não ligou</source>
        <translation>route never started</translation>
    </message>
    <message>
        <source>LIGANDO O TÚNEL</source>
        <translation>STARTING THE TUNNEL</translation>
    </message>
    <message>
        <source>SEM TÚNEL</source>
        <translation>NO TUNNEL</translation>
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
    <name>CrashReports</name>
    <message>
        <source>Enviando...</source>
        <translation>Sending...</translation>
    </message>
    <message numerus="yes">
        <source>%n relatório(s) enviado(s).</source>
        <translation>
            <numerusform>%n report sent.</numerusform>
            <numerusform>%n reports sent.</numerusform>
        </translation>
    </message>
    <message>
        <source>O servidor ainda não aceita relatórios de falha.</source>
        <translation>The server does not accept crash reports yet.</translation>
    </message>
    <message>
        <source>Não foi possível enviar: %1</source>
        <translation>Could not send: %1</translation>
    </message>
</context>
<context>
    <name>DashboardPage</name>
    <message>
        <source>LIGANDO O TÚNEL</source>
        <translation>STARTING THE TUNNEL</translation>
    </message>
    <message>
        <source>SESSÃO ATIVA</source>
        <translation>ACTIVE SESSION</translation>
    </message>
    <message>
        <source>ROTA LIGADA EM %1</source>
        <translation>ROUTE ON FOR %1</translation>
    </message>
    <message>
        <source>JOGO ESCOLHIDO</source>
        <translation>SELECTED GAME</translation>
    </message>
    <message>
        <source>PRONTO PARA CONECTAR</source>
        <translation>READY TO CONNECT</translation>
    </message>
    <message>
        <source>Melhor rota agora: %1</source>
        <translation>Best route now: %1</translation>
    </message>
    <message>
        <source>Aplicativo</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Rota otimizada</source>
        <translation>Optimized route</translation>
    </message>
    <message>
        <source>Escolha seu jogo</source>
        <translation>Choose your game</translation>
    </message>
    <message>
        <source>Carregando as rotas...</source>
        <translation>Loading routes...</translation>
    </message>
    <message>
        <source>Abrir página do jogo</source>
        <translation>Open game page</translation>
    </message>
    <message>
        <source>Abrir biblioteca</source>
        <translation>Open library</translation>
    </message>
    <message>
        <source>Biblioteca</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Acesso rápido</source>
        <translation>Quick access</translation>
    </message>
    <message>
        <source>%1 ms até o jogo</source>
        <translation>%1 ms to the game</translation>
    </message>
    <message>
        <source>%1 ms até o relay</source>
        <translation>%1 ms to the relay</translation>
    </message>
    <message>
        <source>Rota em uso: %1</source>
        <translation>Route in use: %1</translation>
    </message>
    <message>
        <source>Nenhum relay disponível no momento.</source>
        <translation>No relays available right now.</translation>
    </message>
    <message>
        <source>A rota escolhida saiu da lista de relays.</source>
        <translation>The chosen route has left the relay list.</translation>
    </message>
    <message>
        <source>ROTA DESLIGADA</source>
        <translation>ROUTE OFF</translation>
    </message>
    <message>
        <source>ROTA SEM TÚNEL</source>
        <translation>ROUTE WITHOUT A TUNNEL</translation>
    </message>
    <message>
        <source>Ligando o túnel · %1</source>
        <translation>Starting the tunnel · %1</translation>
    </message>
    <message>
        <source>Rota sem túnel · %1</source>
        <translation>Route without a tunnel · %1</translation>
    </message>
</context>
<context>
    <name>GameAutoSwitch</name>
    <message>
        <source>desligado no geral (topo)</source>
        <translation>turned off globally (top)</translation>
    </message>
    <message>
        <source>desligado neste jogo</source>
        <translation>off for this game</translation>
    </message>
    <message>
        <source>ligado neste jogo</source>
        <translation>on for this game</translation>
    </message>
    <message>
        <source>ligado, mas sem relays na lista</source>
        <translation>on, but no relays listed</translation>
    </message>
</context>
<context>
    <name>GameConnectionsPanel</name>
    <message>
        <source>sem eco</source>
        <translation>no echo</translation>
    </message>
    <message>
        <source>SERVIDORES EM USO</source>
        <translation>SERVERS IN USE</translation>
    </message>
    <message>
        <source>nenhum jogo selecionado</source>
        <translation>no game selected</translation>
    </message>
    <message>
        <source>RELAY</source>
        <translation>RELAY</translation>
    </message>
    <message>
        <source>servidor do jogo</source>
        <translation>game server</translation>
    </message>
    <message>
        <source>jogo</source>
        <translation>game</translation>
    </message>
    <message>
        <source>login / serviço</source>
        <translation>login / service</translation>
    </message>
    <message>
        <source>pela rota</source>
        <translation>via route</translation>
    </message>
    <message>
        <source>direto</source>
        <translation>direct</translation>
    </message>
    <message>
        <source>O jogo ainda não abriu conexão com um servidor.</source>
        <translation>The game hasn&apos;t connected to a server yet.</translation>
    </message>
    <message>
        <source>Abra o jogo para ver os servidores que ele usa.</source>
        <translation>Open the game to see the servers it uses.</translation>
    </message>
    <message>
        <source>Ping direto medido fora do túnel (ICMP). Barra azul: passa pela rota.</source>
        <translation>Direct ping measured outside the tunnel (ICMP). Blue bar: goes through the route.</translation>
    </message>
    <message>
        <source>Servidor do jogo detectado: %1</source>
        <translation>Game server detected: %1</translation>
    </message>
</context>
<context>
    <name>GameCover</name>
    <message>
        <source>ABERTO</source>
        <translation>RUNNING</translation>
    </message>
</context>
<context>
    <name>GamePingCard</name>
    <message>
        <source>pela rota</source>
        <translation>via route</translation>
    </message>
    <message>
        <source>no jogo</source>
        <translation>in game</translation>
    </message>
    <message>
        <source>até o relay</source>
        <translation>to the relay</translation>
    </message>
    <message>
        <source>abra o jogo para medir</source>
        <translation>open the game to measure</translation>
    </message>
    <message>
        <source>esperando o jogo conectar</source>
        <translation>waiting for the game to connect</translation>
    </message>
    <message>
        <source>estimado até o servidor da última chamada</source>
        <translation>estimated to your last call&apos;s server</translation>
    </message>
    <message>
        <source>até o servidor da última chamada</source>
        <translation>to your last call&apos;s server</translation>
    </message>
    <message>
        <source>pela rota %1</source>
        <translation>via route %1</translation>
    </message>
    <message>
        <source>jogo ainda direto (fora da rota)</source>
        <translation>game still direct (off route)</translation>
    </message>
    <message>
        <source>direto, sem túnel</source>
        <translation>direct, no tunnel</translation>
    </message>
    <message>
        <source>PING NO JOGO · AO VIVO</source>
        <translation>IN-GAME PING · LIVE</translation>
    </message>
    <message>
        <source>PING NO JOGO</source>
        <translation>IN-GAME PING</translation>
    </message>
    <message>
        <source>sem túnel</source>
        <translation>no tunnel</translation>
    </message>
    <message>
        <source>SEM TÚNEL</source>
        <translation>NO TUNNEL</translation>
    </message>
    <message>
        <source>direto até %1</source>
        <translation>direct to %1</translation>
    </message>
    <message>
        <source>a rota está pior</source>
        <translation>the route is worse</translation>
    </message>
    <message>
        <source>a rota ganha</source>
        <translation>the route wins</translation>
    </message>
    <message>
        <source>medindo...</source>
        <translation>measuring...</translation>
    </message>
    <message>
        <source>sem amostras: abra o jogo ou conecte</source>
        <translation>no samples: open the game or connect</translation>
    </message>
    <message>
        <source>PC → relay</source>
        <translation>PC → relay</translation>
    </message>
    <message>
        <source>Relay → jogo</source>
        <translation>Relay → game</translation>
    </message>
    <message>
        <source>Jitter</source>
        <translation>Jitter</translation>
    </message>
    <message>
        <source>Perda</source>
        <translation>Loss</translation>
    </message>
    <message>
        <source>Sessão</source>
        <translation>Session</translation>
    </message>
    <message>
        <source>ligando o túnel...</source>
        <translation>starting the tunnel...</translation>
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
    <name>GameServerDetails</name>
    <message>
        <source>nenhum servidor ativo</source>
        <translation>no active server</translation>
    </message>
    <message>
        <source>aguardando o jogo</source>
        <translation>waiting for the game</translation>
    </message>
    <message>
        <source>nenhuma neste jogo</source>
        <translation>none for this game</translation>
    </message>
    <message>
        <source>nenhum jogo selecionado</source>
        <translation>no game selected</translation>
    </message>
    <message>
        <source>sem rota</source>
        <translation>no route</translation>
    </message>
</context>
<context>
    <name>GameServerPanel</name>
    <message>
        <source>SERVIDOR DO JOGO</source>
        <translation>GAME SERVER</translation>
    </message>
    <message>
        <source>Em uso</source>
        <translation>In use</translation>
    </message>
    <message>
        <source>Última conexão</source>
        <translation>Last connection</translation>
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
        <translation>Game server detected: %1</translation>
    </message>
    <message>
        <source>Os relays não conseguiram medir até %2: medindo até a região do relay mais próximo (%1).</source>
        <translation>The relays couldn&apos;t measure to %2: measuring to the nearest relay&apos;s region (%1).</translation>
    </message>
    <message>
        <source>Servidor do jogo ainda não visto: medindo até a região do relay mais próximo (%1).</source>
        <translation>Game server not seen yet: measuring to the nearest relay&apos;s region (%1).</translation>
    </message>
    <message>
        <source>Último servidor visto neste jogo: %1</source>
        <translation>Last server seen for this game: %1</translation>
    </message>
    <message>
        <source>Selecione um jogo para o app medir as rotas até o servidor dele.</source>
        <translation>Select a game so the app can measure routes to its server.</translation>
    </message>
    <message>
        <source>Os relays não conseguiram medir até a região %1. Por enquanto vale o ping até o relay.</source>
        <translation>The relays couldn&apos;t measure to region %1. For now, the ping to the relay is used.</translation>
    </message>
    <message>
        <source>Os relays não conseguiram medir até %1. Por enquanto vale o ping até o relay.</source>
        <translation>The relays couldn&apos;t measure to %1. For now the ping to the relay counts.</translation>
    </message>
    <message>
        <source>Servidor deste jogo ainda não visto. Conecte uma vez: o app guarda o endereço durante a partida.</source>
        <translation>This game&apos;s server hasn&apos;t been seen yet. Connect once: the app saves the address during the match.</translation>
    </message>
    <message>
        <source>A rota %1 ficaria cerca de %2 ms mais rápida até este servidor. Desconecte e conecte de novo para trocar.</source>
        <translation>Route %1 would be about %2 ms faster to this server. Disconnect and reconnect to switch.</translation>
    </message>
</context>
<context>
    <name>GamesPage</name>
    <message>
        <source>Biblioteca</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Escolha o jogo para otimizar a rota da partida.</source>
        <translation>Choose a game to optimize its match route.</translation>
    </message>
    <message>
        <source>Buscar jogo</source>
        <translation>Search games</translation>
    </message>
    <message>
        <source>MAIS POPULARES</source>
        <translation>MOST POPULAR</translation>
    </message>
    <message>
        <source>Todos</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Apps e navegadores</source>
        <translation>Apps and browsers</translation>
    </message>
    <message>
        <source>Solicitar jogo</source>
        <translation>Request a game</translation>
    </message>
    <message>
        <source>Aplicativo</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Rota otimizada</source>
        <translation>Optimized route</translation>
    </message>
    <message>
        <source>Carregar mais</source>
        <translation>Load more</translation>
    </message>
    <message>
        <source>Nenhum resultado para &quot;%1&quot;</source>
        <translation>No results for &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Nenhum jogo encontrado</source>
        <translation>No games found</translation>
    </message>
    <message>
        <source>Obrigado! Recebemos a sua sugestão.</source>
        <translation>Thanks! We got your suggestion.</translation>
    </message>
    <message>
        <source>Não foi possível enviar agora. Tente de novo em instantes.</source>
        <translation>Couldn&apos;t send it now. Try again in a moment.</translation>
    </message>
    <message>
        <source>Não encontrou o que procurava? Envie para nós a sugestão.</source>
        <translation>Didn&apos;t find what you were looking for? Send us a suggestion.</translation>
    </message>
    <message>
        <source>Enviando…</source>
        <translation>Sending…</translation>
    </message>
    <message>
        <source>Sugerir &quot;%1&quot;</source>
        <translation>Suggest &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Pedido enviado! A equipe analisa os jogos mais pedidos primeiro.</source>
        <translation>Request sent! The team reviews the most requested games first.</translation>
    </message>
    <message>
        <source>Não achou o seu jogo? Diga qual é e a equipe avalia incluir no catálogo.</source>
        <translation>Can&apos;t find your game? Tell us which one and the team will consider adding it.</translation>
    </message>
    <message>
        <source>Nome do jogo</source>
        <translation>Game name</translation>
    </message>
    <message>
        <source>Ex.: Marvel Rivals</source>
        <translation>E.g. Marvel Rivals</translation>
    </message>
    <message>
        <source>Observação (opcional)</source>
        <translation>Note (optional)</translation>
    </message>
    <message>
        <source>Loja, plataforma ou link do jogo</source>
        <translation>Store, platform or link to the game</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Enviar pedido</source>
        <translation>Send request</translation>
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
    <name>HistoryPage</name>
    <message>
        <source>Histórico</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Latência, variação e perda por sessão.</source>
        <translation>Latency, jitter and loss per session.</translation>
    </message>
    <message>
        <source>ROTA</source>
        <translation>ROUTE</translation>
    </message>
    <message>
        <source>INÍCIO</source>
        <translation>START</translation>
    </message>
    <message>
        <source>MÉDIA</source>
        <translation>AVERAGE</translation>
    </message>
    <message>
        <source>JITTER</source>
        <translation>JITTER</translation>
    </message>
    <message>
        <source>PERDA</source>
        <translation>LOSS</translation>
    </message>
    <message>
        <source>Seu histórico começa aqui</source>
        <translation>Your history starts here</translation>
    </message>
    <message>
        <source>As partidas registradas aparecerão nesta lista.</source>
        <translation>Recorded matches will appear in this list.</translation>
    </message>
    <message>
        <source>rota não ligou</source>
        <translation>route never started</translation>
    </message>
</context>
<context>
    <name>LiveChart</name>
    <message>
        <source>média %1 ms</source>
        <translation>average %1 ms</translation>
    </message>
    <message>
        <source>agora</source>
        <translation>now</translation>
    </message>
    <message>
        <source>há %1 s</source>
        <translation>%1 s ago</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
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
        <source>Criar conta</source>
        <translation>Create account</translation>
    </message>
    <message>
        <source>Novo usuário Quorvel</source>
        <translation>New Quorvel user</translation>
    </message>
    <message>
        <source>Acesse sua conta Quorvel</source>
        <translation>Sign in to your Quorvel account</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>nome de usuário</source>
        <translation>username</translation>
    </message>
    <message>
        <source>voce@exemplo.com</source>
        <translation>you@example.com</translation>
    </message>
    <message>
        <source>Código do autenticador</source>
        <translation>Authenticator code</translation>
    </message>
    <message>
        <source>Sua conta tem verificação em duas etapas. Abra o aplicativo autenticador e digite o código de 6 dígitos.</source>
        <translation>Your account has two-step verification. Open your authenticator app and enter the 6-digit code.</translation>
    </message>
    <message>
        <source>Já tenho conta</source>
        <translation>I already have an account</translation>
    </message>
    <message>
        <source>Criar uma conta</source>
        <translation>Create an account</translation>
    </message>
    <message>
        <source>Prefere entrar pelo site? &lt;a href=&quot;site&quot;&gt;Abrir o login no navegador&lt;/a&gt;</source>
        <translation>Prefer to sign in on the website? &lt;a href=&quot;site&quot;&gt;Open sign-in in the browser&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Abrir o login no navegador</source>
        <translation>Open sign-in in the browser</translation>
    </message>
    <message>
        <source>Continue no navegador</source>
        <translation>Continue in your browser</translation>
    </message>
    <message>
        <source>Abrimos o site do Quorvel. Entre na sua conta e confirme que o código abaixo é o mesmo que aparece lá. O aplicativo entra sozinho em seguida.</source>
        <translation>We opened the Quorvel website. Sign in to your account and check that the code below matches the one shown there. The app signs in on its own right after.</translation>
    </message>
    <message>
        <source>Esperando a confirmação no site...</source>
        <translation>Waiting for confirmation on the website...</translation>
    </message>
    <message>
        <source>Abrir o navegador de novo</source>
        <translation>Open the browser again</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Sem conexão com o servidor</source>
        <translation>No connection to the server</translation>
    </message>
    <message>
        <source>O Quorvel precisa do servidor para confirmar a sua conta. Verifique a internet; estamos tentando de novo.</source>
        <translation>Quorvel needs the server to confirm your account. Check your internet; we&apos;re retrying.</translation>
    </message>
    <message>
        <source>Confirmando a sua sessão com o servidor.</source>
        <translation>Confirming your session with the server.</translation>
    </message>
    <message>
        <source>Tentar agora</source>
        <translation>Try now</translation>
    </message>
    <message>
        <source>Entrar com outra conta</source>
        <translation>Use another account</translation>
    </message>
    <message>
        <source>Não foi possível abrir um navegador. Abra o endereço abaixo em um navegador, entre na sua conta e confirme que o código é o mesmo que aparece lá. O aplicativo entra sozinho em seguida.</source>
        <translation>Couldn&apos;t open a browser. Open the address below in a browser, sign in to your account and check that the code matches the one shown there. The app signs in on its own right after.</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Quorvel — ligando o túnel: %1</source>
        <translation>Quorvel — starting the tunnel: %1</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Quorvel — conectado: %1</source>
        <translation>Quorvel — connected: %1</translation>
    </message>
    <message>
        <source>Abrir o Quorvel</source>
        <translation>Open Quorvel</translation>
    </message>
    <message>
        <source>Desconectar</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Quorvel — rota desligada: %1</source>
        <translation>Quorvel — route off: %1</translation>
    </message>
    <message>
        <source>Rota desligada: %1</source>
        <translation>Route off: %1</translation>
    </message>
    <message>
        <source>Quorvel — rota sem túnel: %1</source>
        <translation>Quorvel — route without a tunnel: %1</translation>
    </message>
    <message>
        <source>Rota sem túnel: %1</source>
        <translation>Route without a tunnel: %1</translation>
    </message>
</context>
<context>
    <name>MatchFigures</name>
    <message>
        <source>Instável</source>
        <translation>Unstable</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>Fair</translation>
    </message>
    <message>
        <source>Boa</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Ótima</source>
        <translation>Excellent</translation>
    </message>
    <message>
        <source>até o relay, média da partida</source>
        <translation>to the relay, match average</translation>
    </message>
    <message>
        <source>você → relay → jogo, média da partida</source>
        <translation>you → relay → game, match average</translation>
    </message>
    <message>
        <source>variação %1 ms · perda %2%</source>
        <translation>jitter %1 ms · loss %2%</translation>
    </message>
    <message>
        <source>Medindo a partida...</source>
        <translation>Measuring the match...</translation>
    </message>
    <message>
        <source>A rota está ligada em %1: o gráfico da partida aparece lá.</source>
        <translation>The route is on for %1: the match chart shows up there.</translation>
    </message>
    <message>
        <source>Conecte um jogo para acompanhar o ping da partida.</source>
        <translation>Connect a game to follow the match ping.</translation>
    </message>
    <message>
        <source>você → relay → última chamada</source>
        <translation>you → relay → last call&apos;s server</translation>
    </message>
    <message>
        <source>Ligando o túnel: a partida é medida quando ele levar o jogo.</source>
        <translation>Starting the tunnel: the match is measured once it carries the game.</translation>
    </message>
    <message>
        <source>Sem túnel: a partida não passa pela rota.</source>
        <translation>No tunnel: the match does not go through the route.</translation>
    </message>
</context>
<context>
    <name>NetworkPage</name>
    <message>
        <source>Rede local</source>
        <translation>Local network</translation>
    </message>
    <message>
        <source>Latência da sua rede até os destinos de referência.</source>
        <translation>Latency from your network to reference targets.</translation>
    </message>
    <message>
        <source>Medindo...</source>
        <translation>Measuring...</translation>
    </message>
    <message>
        <source>Atualizar</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Latência por destino</source>
        <translation>Latency by target</translation>
    </message>
    <message>
        <source>INTERFACES ATIVAS  ·  %1</source>
        <translation>ACTIVE INTERFACES  ·  %1</translation>
    </message>
    <message>
        <source>Nenhuma interface ativa</source>
        <translation>No active interfaces</translation>
    </message>
    <message>
        <source>SERVIDORES DNS</source>
        <translation>DNS SERVERS</translation>
    </message>
    <message>
        <source>DNS do sistema não informado</source>
        <translation>System DNS not reported</translation>
    </message>
    <message>
        <source>Os pings usam ICMP e caem para TCP/443 quando o destino bloqueia eco. Nenhum dado sai da máquina além das próprias sondas.</source>
        <translation>Pings use ICMP and fall back to TCP/443 when the target blocks echo. No data leaves your machine other than the probes themselves.</translation>
    </message>
    <message>
        <source>Medindo os destinos...</source>
        <translation>Measuring the targets...</translation>
    </message>
    <message>
        <source>Ainda não medido. Use Atualizar para medir.</source>
        <translation>Not measured yet. Use Refresh to measure.</translation>
    </message>
    <message>
        <source>Nenhum destino respondeu (%1). Confira a conexão com a internet.</source>
        <translation>No target answered (%1). Check your internet connection.</translation>
    </message>
    <message>
        <source>Medido às %1</source>
        <translation>Measured at %1</translation>
    </message>
    <message>
        <source>sem resposta</source>
        <translation>no answer</translation>
    </message>
</context>
<context>
    <name>PcCleaner</name>
    <message>
        <source>Arquivos temporários</source>
        <translation>Temporary files</translation>
    </message>
    <message>
        <source>Cache dos navegadores</source>
        <translation>Browser cache</translation>
    </message>
    <message>
        <source>Chrome, Edge, Brave, Opera, Vivaldi e Firefox</source>
        <translation>Chrome, Edge, Brave, Opera, Vivaldi and Firefox</translation>
    </message>
    <message>
        <source>Cache do Discord</source>
        <translation>Discord cache</translation>
    </message>
    <message>
        <source>Imagens e código guardados pelo Discord</source>
        <translation>Images and code kept by Discord</translation>
    </message>
    <message>
        <source>Cache de shaders da GPU</source>
        <translation>GPU shader cache</translation>
    </message>
    <message>
        <source>Relatórios de falha</source>
        <translation>Crash reports</translation>
    </message>
    <message>
        <source>Despejos de memória de programas que travaram</source>
        <translation>Memory dumps of programs that crashed</translation>
    </message>
    <message>
        <source>Fora: sua pasta pessoal está dentro da temporária</source>
        <translation>Left out: the temporary folder holds your home</translation>
    </message>
    <message>
        <source>Fora como root: não está na sua pasta pessoal</source>
        <translation>Left out as root: it isn&apos;t in your home folder</translation>
    </message>
    <message>
        <source>Seus arquivos em %1 com mais de 24 h</source>
        <translation>Your files in %1 older than 24 h</translation>
    </message>
    <message>
        <source>Mesa e NVIDIA (o jogo refaz na próxima vez)</source>
        <translation>Mesa and NVIDIA (the game rebuilds it next time)</translation>
    </message>
</context>
<context>
    <name>PerformancePanel</name>
    <message>
        <source>DESEMPENHO DA PARTIDA</source>
        <translation>MATCH PERFORMANCE</translation>
    </message>
    <message>
        <source>PING MÉDIO</source>
        <translation>AVERAGE PING</translation>
    </message>
    <message>
        <source>ESTABILIDADE</source>
        <translation>STABILITY</translation>
    </message>
    <message>
        <source>PING NOS PIORES MOMENTOS</source>
        <translation>PING AT THE WORST MOMENTS</translation>
    </message>
    <message>
        <source>95% da partida ficou abaixo disso</source>
        <translation>95% of the match stayed below this</translation>
    </message>
</context>
<context>
    <name>PingCompare</name>
    <message>
        <source>Escolha um jogo para comparar o ping.</source>
        <translation>Pick a game to compare the ping.</translation>
    </message>
    <message>
        <source>A rota está ligada em %1. Aqui fica a estimativa da rota escolhida para este jogo.</source>
        <translation>The route is on for %1. This shows the estimate for the route chosen for this game.</translation>
    </message>
    <message>
        <source>Abra o jogo para medir o ping sem e com a rota.</source>
        <translation>Open the game to measure the ping with and without the route.</translation>
    </message>
    <message>
        <source>Estimado até o servidor da sua última chamada (%1). Em chamada, o ping real aparece em alguns segundos.</source>
        <translation>Estimated to your last call&apos;s server (%1). During a call, the real ping shows up in a few seconds.</translation>
    </message>
    <message>
        <source>Esperando a partida (ou chamada) começar para medir o servidor dela...</source>
        <translation>Waiting for the match (or call) to start to measure its server...</translation>
    </message>
    <message>
        <source>O servidor da partida (ou chamada) aparece quando você conectar a rota.</source>
        <translation>The match (or call) server shows up when you connect the route.</translation>
    </message>
    <message>
        <source> (até o relay: %1 ms)</source>
        <translation> (to the relay: %1 ms)</translation>
    </message>
    <message>
        <source>Medindo o ping no tráfego do jogo%1...</source>
        <translation>Measuring the ping in the game traffic%1...</translation>
    </message>
    <message>
        <source>O servidor %1 não responde a ping de fora: o ping real aparece com a rota ligada.</source>
        <translation>Server %1 doesn&apos;t answer outside pings: the real ping shows up with the route on.</translation>
    </message>
    <message>
        <source>Com rota é o ping real, medido no tráfego do jogo. Este servidor não responde a ping direto, então não há o &quot;sem rota&quot;.</source>
        <translation>&apos;With route&apos; is the real ping, measured in the game traffic. This server doesn&apos;t answer direct pings, so there is no &apos;without route&apos;.</translation>
    </message>
    <message>
        <source>Com rota é uma estimativa pelo tempo de resposta do servidor (ele não responde a ping direto).</source>
        <translation>&apos;With route&apos; is an estimate from the server&apos;s response time (it doesn&apos;t answer direct pings).</translation>
    </message>
    <message>
        <source>O servidor %1 não responde a ping direto: sem comparação.</source>
        <translation>Server %1 doesn&apos;t answer direct pings: no comparison.</translation>
    </message>
    <message>
        <source>O servidor atual ainda não passa pela rota.</source>
        <translation>The current server doesn&apos;t go through the route yet.</translation>
    </message>
    <message>
        <source>Com rota é uma estimativa pelo tempo de resposta do servidor: ainda sem comparação.</source>
        <translation>&apos;With route&apos; is an estimate from the server&apos;s response time: no comparison yet.</translation>
    </message>
    <message>
        <source>Com rota e sem rota dão praticamente o mesmo ping para este servidor (diferença dentro da oscilação normal).</source>
        <translation>With and without the route give practically the same ping to this server (the difference is within normal variation).</translation>
    </message>
    <message>
        <source>Com rota e sem rota dão praticamente o mesmo ping para este servidor: a rota não muda o ping aqui.</source>
        <translation>With and without the route give practically the same ping to this server: the route doesn&apos;t change the ping here.</translation>
    </message>
    <message>
        <source>Sem rota está %1 ms mais rápido para este servidor: desligue ou escolha outra rota.</source>
        <translation>Without the route it&apos;s %1 ms faster to this server: turn it off or pick another route.</translation>
    </message>
    <message>
        <source>Sem rota já está %1 ms mais rápido para este servidor: não precisa ligar a rota.</source>
        <translation>Without the route it&apos;s already %1 ms faster to this server: no need to turn the route on.</translation>
    </message>
    <message>
        <source>Medido até o servidor da sua última chamada (%1). Ao ligar a rota, vale o da chamada atual.</source>
        <translation>Measured to your last call&apos;s server (%1). Once the route is on, the current call&apos;s server counts.</translation>
    </message>
    <message>
        <source>Com rota é a estimativa da rota escolhida; ao ligar, vira o medido.</source>
        <translation>&apos;With route&apos; is the estimate for the chosen route; once on, it becomes the measured ping.</translation>
    </message>
    <message>
        <source>Com rota é o ping real, medido no tráfego do jogo.</source>
        <translation>&apos;With route&apos; is the real ping, measured in the game traffic.</translation>
    </message>
    <message>
        <source>SEM ROTA</source>
        <translation>WITHOUT ROUTE</translation>
    </message>
    <message>
        <source>COM ROTA</source>
        <translation>WITH ROUTE</translation>
    </message>
    <message>
        <source>COM ROTA (ESTIMADO)</source>
        <translation>WITH ROUTE (EST.)</translation>
    </message>
    <message>
        <source>DIFERENÇA</source>
        <translation>DIFFERENCE</translation>
    </message>
    <message>
        <source>PERDA</source>
        <translation>LOSS</translation>
    </message>
    <message>
        <source>GANHO</source>
        <translation>GAIN</translation>
    </message>
</context>
<context>
    <name>RankedRoutes</name>
    <message>
        <source>medindo</source>
        <translation>measuring</translation>
    </message>
    <message>
        <source>Em breve: %1</source>
        <translation>Coming soon: %1</translation>
    </message>
    <message>
        <source>relay %1 ms + jogo %2 ms</source>
        <translation>relay %1 ms + game %2 ms</translation>
    </message>
</context>
<context>
    <name>RecentGameRow</name>
    <message>
        <source>Ligando o túnel...</source>
        <translation>Starting the tunnel...</translation>
    </message>
    <message>
        <source>Conectado</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Jogo aberto</source>
        <translation>Game open</translation>
    </message>
    <message>
        <source>Conecta ao abrir</source>
        <translation>Connects on launch</translation>
    </message>
    <message>
        <source>Conexão manual</source>
        <translation>Manual connection</translation>
    </message>
    <message>
        <source>Conectar ao abrir o jogo</source>
        <translation>Connect when the game opens</translation>
    </message>
    <message>
        <source>Tirar da lista</source>
        <translation>Remove from list</translation>
    </message>
    <message>
        <source>Sem túnel</source>
        <translation>No tunnel</translation>
    </message>
</context>
<context>
    <name>RecentGamesColumn</name>
    <message>
        <source>ÚLTIMOS JOGOS</source>
        <translation>RECENT GAMES</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>Os jogos que você escolher aparecem aqui.</source>
        <translation>The games you choose show up here.</translation>
    </message>
    <message>
        <source>Abrir biblioteca</source>
        <translation>Open library</translation>
    </message>
</context>
<context>
    <name>RelativeTime</name>
    <message>
        <source>há %1 min</source>
        <translation>%1 min ago</translation>
    </message>
    <message>
        <source>há %1 h</source>
        <translation>%1 h ago</translation>
    </message>
    <message>
        <source>há %1 dia</source>
        <translation>%1 day ago</translation>
    </message>
    <message>
        <source>há %1 dias</source>
        <translation>%1 days ago</translation>
    </message>
    <message>
        <source>agora</source>
        <translation>now</translation>
    </message>
</context>
<context>
    <name>ReportDialog</name>
    <message>
        <source>Jogo não aparece</source>
        <translation>Game not showing</translation>
    </message>
    <message>
        <source>O app não acha o meu jogo</source>
        <translation>The app can&apos;t find my game</translation>
    </message>
    <message>
        <source>Abri o jogo e ele não aparece no app. Ele fica em qual pasta? É de qual loja (Steam, Epic, Battle.net)?</source>
        <translation>I opened the game and it doesn&apos;t show in the app. Which folder is it in? Which store is it from (Steam, Epic, Battle.net)?</translation>
    </message>
    <message>
        <source>Ping alto</source>
        <translation>High ping</translation>
    </message>
    <message>
        <source>Lag, ping alto ou instável</source>
        <translation>Lag, high or unstable ping</translation>
    </message>
    <message>
        <source>Qual era o ping com e sem o Quorvel? Em qual servidor do jogo? Começou quando?</source>
        <translation>What was the ping with and without Quorvel? On which game server? When did it start?</translation>
    </message>
    <message>
        <source>Não conecta</source>
        <translation>Won&apos;t connect</translation>
    </message>
    <message>
        <source>A rota não liga ou cai</source>
        <translation>The route won&apos;t turn on or drops</translation>
    </message>
    <message>
        <source>O que aparece quando você tenta conectar? Acontece em todas as rotas?</source>
        <translation>What shows up when you try to connect? Does it happen on every route?</translation>
    </message>
    <message>
        <source>Erro ou trava</source>
        <translation>Error or freeze</translation>
    </message>
    <message>
        <source>Mensagem de erro, fechou sozinho</source>
        <translation>Error message, closed on its own</translation>
    </message>
    <message>
        <source>O que você estava fazendo? Apareceu alguma mensagem?</source>
        <translation>What were you doing? Did any message show up?</translation>
    </message>
    <message>
        <source>Conta ou pagamento</source>
        <translation>Account or payment</translation>
    </message>
    <message>
        <source>Login, plano, cobrança</source>
        <translation>Sign-in, plan, billing</translation>
    </message>
    <message>
        <source>Sugestão</source>
        <translation>Suggestion</translation>
    </message>
    <message>
        <source>Uma ideia para melhorar</source>
        <translation>An idea to improve</translation>
    </message>
    <message>
        <source>Conte a sua ideia.</source>
        <translation>Tell us your idea.</translation>
    </message>
    <message>
        <source>Outro</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Qualquer outra coisa</source>
        <translation>Anything else</translation>
    </message>
    <message>
        <source>Descreva o que aconteceu, com o máximo de detalhes.</source>
        <translation>Describe what happened, with as much detail as you can.</translation>
    </message>
    <message>
        <source>Escolha o tipo do problema.</source>
        <translation>Pick the type of problem.</translation>
    </message>
    <message>
        <source>Escreva pelo menos 10 letras.</source>
        <translation>Write at least 10 letters.</translation>
    </message>
    <message>
        <source>Recebido</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>Em análise</source>
        <translation>In review</translation>
    </message>
    <message>
        <source>Resolvido</source>
        <translation>Resolved</translation>
    </message>
    <message>
        <source>Arquivado</source>
        <translation>Archived</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Reportar problema</source>
        <translation>Report a problem</translation>
    </message>
    <message>
        <source>Vai direto para a equipe, com o diagnóstico do seu PC.</source>
        <translation>Goes straight to the team, with your PC&apos;s diagnostics.</translation>
    </message>
    <message>
        <source>Novo relato</source>
        <translation>New report</translation>
    </message>
    <message>
        <source>Meus relatos</source>
        <translation>My reports</translation>
    </message>
    <message>
        <source>O que aconteceu?</source>
        <translation>What happened?</translation>
    </message>
    <message>
        <source>Qual jogo?</source>
        <translation>Which game?</translation>
    </message>
    <message>
        <source>Em qual jogo? (opcional)</source>
        <translation>Which game? (optional)</translation>
    </message>
    <message>
        <source>Ex.: Valorant, World of Warcraft...</source>
        <translation>E.g.: Valorant, World of Warcraft...</translation>
    </message>
    <message>
        <source>Conte o que aconteceu</source>
        <translation>Tell us what happened</translation>
    </message>
    <message>
        <source>Anexos</source>
        <translation>Attachments</translation>
    </message>
    <message>
        <source>Print do aplicativo</source>
        <translation>App screenshot</translation>
    </message>
    <message>
        <source>Só a janela do Quorvel, como estava antes de abrir este relato.</source>
        <translation>Only the Quorvel window, as it was before you opened this report.</translation>
    </message>
    <message>
        <source>Lista de programas abertos</source>
        <translation>List of open programs</translation>
    </message>
    <message>
        <source>Recomendado: mostra para a equipe o nome e a pasta do jogo que o app não achou. Só programas, nada de arquivos pessoais.</source>
        <translation>Recommended: shows the team the name and folder of the game the app didn&apos;t find. Programs only, no personal files.</translation>
    </message>
    <message>
        <source>Nomes e pastas dos programas abertos e quais usam a internet. Ajuda a achar conflitos.</source>
        <translation>Names and folders of open programs and which ones use the internet. Helps find conflicts.</translation>
    </message>
    <message>
        <source>Resposta da equipe</source>
        <translation>Team&apos;s answer</translation>
    </message>
    <message>
        <source>Carregando...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>Você ainda não mandou nenhum relato.</source>
        <translation>You haven&apos;t sent any reports yet.</translation>
    </message>
    <message>
        <source>Relato nº %1 enviado</source>
        <translation>Report #%1 sent</translation>
    </message>
    <message>
        <source>Obrigado! A equipe já recebeu. A resposta chega em %1 e aparece em Meus relatos.</source>
        <translation>Thanks! The team got it. The answer goes to %1 and shows up in My reports.</translation>
    </message>
    <message>
        <source>Ver meus relatos</source>
        <translation>See my reports</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Enviando...</source>
        <translation>Sending...</translation>
    </message>
    <message>
        <source>Enviar relato</source>
        <translation>Send report</translation>
    </message>
    <message>
        <source>Sempre vai junto: versão do app, distribuição e kernel do sistema, rota, ping e o jogo aberto agora. Nunca senha ou dados de pagamento.</source>
        <translation>Always included: app version, the system&apos;s distribution and kernel, route, ping and the game open right now. Never passwords or payment details.</translation>
    </message>
</context>
<context>
    <name>RouteControl</name>
    <message>
        <source>Ligando o túnel... confirme o pedido de administrador do sistema.</source>
        <translation>Starting the tunnel... confirm the system&apos;s administrator prompt.</translation>
    </message>
    <message>
        <source>Em uso: %1. Você escolheu %2: desligue e conecte de novo para trocar.</source>
        <translation>In use: %1. You chose %2: turn it off and connect again to switch.</translation>
    </message>
    <message>
        <source>A conexão está ativa e o desempenho é atualizado em tempo real.</source>
        <translation>The connection is active and performance updates in real time.</translation>
    </message>
    <message>
        <source>Escolha um jogo para o app medir cada rota até o servidor dele.</source>
        <translation>Choose a game so the app can measure each route to its server.</translation>
    </message>
    <message>
        <source>Rota ligada em %1. Conectar aqui troca para este jogo.</source>
        <translation>Route on for %1. Connecting here switches it to this game.</translation>
    </message>
    <message>
        <source>Rota ligada em %1. Abra este jogo para ligar a rota nele.</source>
        <translation>Route on for %1. Open this game to turn the route on for it.</translation>
    </message>
    <message>
        <source>%1 está aberto: escolha a rota e conecte.</source>
        <translation>%1 is open: pick the route and connect.</translation>
    </message>
    <message>
        <source>Abra %1 para ligar a rota: ela só funciona com o jogo aberto.</source>
        <translation>Open %1 to turn the route on: it only works with the game running.</translation>
    </message>
    <message>
        <source>Iniciando a sessão da rota...</source>
        <translation>Starting the route session...</translation>
    </message>
    <message>
        <source>Carregando a lista de relays: sem ela não há rota para ligar.</source>
        <translation>Loading the relay list: without it there is no route to turn on.</translation>
    </message>
    <message>
        <source>O serviço não oferece nenhum relay agora: sem relay não há rota para ligar.</source>
        <translation>The service offers no relays right now: without a relay there is no route to turn on.</translation>
    </message>
    <message>
        <source>A rota escolhida saiu da lista: escolha outra em Rotas disponíveis.</source>
        <translation>The chosen route has left the list: pick another under Available routes.</translation>
    </message>
    <message>
        <source>Aguarde: a sessão está começando</source>
        <translation>Wait: the session is starting</translation>
    </message>
    <message>
        <source>A lista de relays ainda não chegou</source>
        <translation>The relay list has not arrived yet</translation>
    </message>
    <message>
        <source>Nenhum relay disponível no momento</source>
        <translation>No relays available right now</translation>
    </message>
    <message>
        <source>Escolha uma rota da lista</source>
        <translation>Pick a route from the list</translation>
    </message>
    <message>
        <source>Escolha um jogo primeiro</source>
        <translation>Choose a game first</translation>
    </message>
    <message>
        <source>Abra o jogo para ligar a rota</source>
        <translation>Open the game to turn the route on</translation>
    </message>
    <message>
        <source>A rota foi desligada: %1</source>
        <translation>The route was turned off: %1</translation>
    </message>
    <message>
        <source>A rota não leva o jogo: %1</source>
        <translation>The route is not carrying the game: %1</translation>
    </message>
</context>
<context>
    <name>RouteHeader</name>
    <message>
        <source>ROTAS DO JOGO</source>
        <translation>GAME ROUTES</translation>
    </message>
    <message>
        <source>Rotas</source>
        <translation>Routes</translation>
    </message>
    <message>
        <source>Conectar ao abrir o jogo</source>
        <translation>Connect when the game opens</translation>
    </message>
    <message>
        <source>Melhor rota</source>
        <translation>Best route</translation>
    </message>
    <message>
        <source>Escolher rota</source>
        <translation>Pick route</translation>
    </message>
    <message>
        <source>Desligar</source>
        <translation>Turn off</translation>
    </message>
    <message>
        <source>Conectar</source>
        <translation>Connect</translation>
    </message>
</context>
<context>
    <name>RouteListPanel</name>
    <message>
        <source>ROTAS DISPONÍVEIS</source>
        <translation>AVAILABLE ROUTES</translation>
    </message>
    <message>
        <source>Automático (melhor rota) · o app escolhe a melhor</source>
        <translation>Automatic (best route) · the app picks the best</translation>
    </message>
    <message>
        <source>Voltar para automático</source>
        <translation>Back to automatic</translation>
    </message>
    <message>
        <source>Carregando rotas...</source>
        <translation>Loading routes...</translation>
    </message>
    <message>
        <source>Nenhum relay disponível no momento</source>
        <translation>No relays available right now</translation>
    </message>
</context>
<context>
    <name>RouteModel</name>
    <message>
        <source>Estados Unidos</source>
        <translation>United States</translation>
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
        <translation>Peru</translation>
    </message>
    <message>
        <source>Lima</source>
        <translation>Lima</translation>
    </message>
    <message>
        <source>México</source>
        <translation>Mexico</translation>
    </message>
    <message>
        <source>Cidade do México</source>
        <translation>Mexico City</translation>
    </message>
    <message>
        <source>Canadá</source>
        <translation>Canada</translation>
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
        <translation>Lisbon</translation>
    </message>
    <message>
        <source>Espanha</source>
        <translation>Spain</translation>
    </message>
    <message>
        <source>Madri</source>
        <translation>Madrid</translation>
    </message>
    <message>
        <source>Alemanha</source>
        <translation>Germany</translation>
    </message>
    <message>
        <source>Frankfurt</source>
        <translation>Frankfurt</translation>
    </message>
    <message>
        <source>Reino Unido</source>
        <translation>United Kingdom</translation>
    </message>
    <message>
        <source>Londres</source>
        <translation>London</translation>
    </message>
    <message>
        <source>França</source>
        <translation>France</translation>
    </message>
    <message>
        <source>Paris</source>
        <translation>Paris</translation>
    </message>
    <message>
        <source>Japão</source>
        <translation>Japan</translation>
    </message>
    <message>
        <source>Tóquio</source>
        <translation>Tokyo</translation>
    </message>
    <message>
        <source>Singapura</source>
        <translation>Singapore</translation>
    </message>
    <message>
        <source>Austrália</source>
        <translation>Australia</translation>
    </message>
    <message>
        <source>Sydney</source>
        <translation>Sydney</translation>
    </message>
    <message>
        <source>África do Sul</source>
        <translation>South Africa</translation>
    </message>
    <message>
        <source>Joanesburgo</source>
        <translation>Johannesburg</translation>
    </message>
    <message>
        <source>Emirados Árabes Unidos</source>
        <translation>United Arab Emirates</translation>
    </message>
    <message>
        <source>Dubai</source>
        <translation>Dubai</translation>
    </message>
</context>
<context>
    <name>RouteRow</name>
    <message>
        <source>ESCOLHIDA</source>
        <translation>CHOSEN</translation>
    </message>
    <message>
        <source>MELHOR</source>
        <translation>BEST</translation>
    </message>
    <message>
        <source>EM USO</source>
        <translation>IN USE</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Verificando...</source>
        <translation>Checking...</translation>
    </message>
    <message>
        <source>Você está na versão mais recente. Verificado em %1.</source>
        <translation>You&apos;re on the latest version. Checked at %1.</translation>
    </message>
    <message>
        <source>Versão %1 disponível.</source>
        <translation>Version %1 available.</translation>
    </message>
    <message>
        <source>Baixando a versão %1 — %2%</source>
        <translation>Downloading version %1 — %2%</translation>
    </message>
    <message>
        <source>Abrindo o instalador...</source>
        <translation>Opening the installer...</translation>
    </message>
    <message>
        <source>Ainda não verificado nesta sessão.</source>
        <translation>Not checked yet this session.</translation>
    </message>
    <message>
        <source>A rota continua ligada. Para encerrar, use Sair no ícone da bandeja.</source>
        <translation>The route stays on. To quit, use Quit on the tray icon.</translation>
    </message>
    <message>
        <source>Encerra o app e desliga a rota.</source>
        <translation>Quits the app and turns the route off.</translation>
    </message>
    <message>
        <source>O app pergunta se vai para a bandeja ou se encerra.</source>
        <translation>The app asks whether to go to the tray or quit.</translation>
    </message>
    <message>
        <source>sem sessão</source>
        <translation>no session</translation>
    </message>
    <message>
        <source>Preferências</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Ajustes do aplicativo e do túnel.</source>
        <translation>App and tunnel settings.</translation>
    </message>
    <message>
        <source>Atualizações</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Inicialização</source>
        <translation>Startup</translation>
    </message>
    <message>
        <source>Túnel</source>
        <translation>Tunnel</translation>
    </message>
    <message>
        <source>Diagnóstico</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Sessão</source>
        <translation>Session</translation>
    </message>
    <message>
        <source>ATUALIZAÇÕES</source>
        <translation>UPDATES</translation>
    </message>
    <message>
        <source>Versão instalada: %1</source>
        <translation>Installed version: %1</translation>
    </message>
    <message>
        <source>Verificar agora</source>
        <translation>Check now</translation>
    </message>
    <message>
        <source>Atualizar agora</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Atualizar automaticamente</source>
        <translation>Update automatically</translation>
    </message>
    <message>
        <source>Ao abrir, instala a versão nova sozinho (com a rota ligada, espera ela desligar). A cada 6 horas, só avisa.</source>
        <translation>On launch, installs the new version on its own (with the route on, it waits for it to turn off). Every 6 hours, it only lets you know.</translation>
    </message>
    <message>
        <source>INICIALIZAÇÃO</source>
        <translation>STARTUP</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Automático</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Abre minimizado, só com o ícone na bandeja.</source>
        <translation>Opens minimized, with only the tray icon.</translation>
    </message>
    <message>
        <source>Ao fechar a janela</source>
        <translation>When closing the window</translation>
    </message>
    <message>
        <source>Perguntar</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>Ir para a bandeja</source>
        <translation>Go to tray</translation>
    </message>
    <message>
        <source>Fechar o app</source>
        <translation>Close the app</translation>
    </message>
    <message>
        <source>TÚNEL</source>
        <translation>TUNNEL</translation>
    </message>
    <message>
        <source>Usar várias rotas ao mesmo tempo (multipath)</source>
        <translation>Use multiple routes at once (multipath)</translation>
    </message>
    <message>
        <source>Cada pacote do jogo sai por até %1 rotas e vale a que chegar primeiro. Reduz perda e picos; usa mais upload.</source>
        <translation>Each game packet goes out over up to %1 routes and the first to arrive wins. Reduces loss and spikes; uses more upload.</translation>
    </message>
    <message>
        <source>Reconectar o jogo ao ligar o túnel</source>
        <translation>Reconnect the game when the tunnel starts</translation>
    </message>
    <message>
        <source>Jogo que já estava conectado (como o World of Warcraft) é desconectado na hora, para entrar de novo já pela rota. Desligado, a conexão atual continua direta até você sair e entrar no jogo.</source>
        <translation>A game that was already connected (like World of Warcraft) is disconnected right away, so it logs back in through the route. When off, the current connection stays direct until you log out and back into the game.</translation>
    </message>
    <message>
        <source>A mudança vale a partir da próxima conexão.</source>
        <translation>The change applies from the next connection.</translation>
    </message>
    <message>
        <source>DIAGNÓSTICO</source>
        <translation>DIAGNOSTICS</translation>
    </message>
    <message>
        <source>Programa do túnel ausente (%1).</source>
        <translation>Tunnel program missing (%1).</translation>
    </message>
    <message>
        <source>Programa do túnel recusado. %1</source>
        <translation>Tunnel program refused. %1</translation>
    </message>
    <message>
        <source>O túnel não relatou erro.</source>
        <translation>The tunnel reported no error.</translation>
    </message>
    <message>
        <source>Último erro do túnel: %1</source>
        <translation>Last tunnel error: %1</translation>
    </message>
    <message>
        <source>O Quorvel já roda como administrador: o túnel liga sem aviso.</source>
        <translation>Quorvel already runs as administrator: the tunnel starts without a prompt.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: o pkexec não foi encontrado. Instale o pacote pkexec.</source>
        <translation>No administrator prompt: pkexec was not found. Install the pkexec package.</translation>
    </message>
    <message>
        <source>Conferindo se o aviso de administrador pode aparecer...</source>
        <translation>Checking whether the administrator prompt can be shown...</translation>
    </message>
    <message>
        <source>Nenhum relatório de falha guardado.</source>
        <translation>No crash reports saved.</translation>
    </message>
    <message>
        <source>%1 relatório(s) de falha guardado(s). Último: %2.</source>
        <translation>%1 crash report(s) saved. Latest: %2.</translation>
    </message>
    <message>
        <source>Conferir de novo</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>Abrir pasta</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Enviando...</source>
        <translation>Sending...</translation>
    </message>
    <message>
        <source>Enviar relatórios</source>
        <translation>Send reports</translation>
    </message>
    <message>
        <source>Apagar</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Os relatórios ficam só neste computador até você clicar em Enviar. Eles não incluem senha nem token de sessão.</source>
        <translation>Reports stay on this computer only until you click Send. They don&apos;t include your password or session token.</translation>
    </message>
    <message>
        <source>SESSÃO</source>
        <translation>SESSION</translation>
    </message>
    <message>
        <source>A sessão fica guardada cifrada (AES-256-GCM) com uma chave que só este usuário pode ler.</source>
        <translation>The session is stored encrypted (AES-256-GCM) with a key only this user can read.</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>Automático segue o idioma do sistema</source>
        <translation>Automatic follows the system language</translation>
    </message>
    <message>
        <source>Iniciar com o sistema</source>
        <translation>Start with the system</translation>
    </message>
    <message>
        <source>Camada de captura (filas do netfilter e dispositivo TUN) encontrada.</source>
        <translation>Capture layer (netfilter queues and TUN device) found.</translation>
    </message>
    <message>
        <source>Camada de captura ausente. O túnel precisa do iptables e do dispositivo /dev/net/tun: instale o iptables e carregue o módulo tun.</source>
        <translation>Capture layer missing. The tunnel needs iptables and the /dev/net/tun device: install iptables and load the tun module.</translation>
    </message>
    <message>
        <source>Sem bandeja nesta área de trabalho: a janela é minimizada e a rota continua ligada.</source>
        <translation>No tray on this desktop: the window is minimized and the route stays on.</translation>
    </message>
    <message>
        <source>O app pergunta se minimiza a janela ou se encerra.</source>
        <translation>The app asks whether to minimize the window or quit.</translation>
    </message>
    <message>
        <source>Abre minimizado no painel.</source>
        <translation>Opens minimized in the panel.</translation>
    </message>
    <message>
        <source>Minimizar</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Programa do túnel encontrado (%1).</source>
        <translation>Tunnel program found (%1).</translation>
    </message>
    <message>
        <source>Aviso de administrador: o pkexec e o polkit respondem nesta sessão de login. O agente de autenticação só se confirma ao ligar a rota.</source>
        <translation>Administrator prompt: pkexec and polkit answer in this login session. The authentication agent is only confirmed when the route turns on.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: o barramento do sistema (D-Bus) não está rodando, e o polkit depende dele.</source>
        <translation>No administrator prompt: the system bus (D-Bus) is not running, and polkit depends on it.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: o polkit não responde no barramento do sistema. Confira se o serviço polkit (pacote polkitd) está rodando.</source>
        <translation>No administrator prompt: polkit does not answer on the system bus. Check that the polkit service (package polkitd) is running.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: o Quorvel não está numa sessão de login do systemd-logind, então nenhum agente do polkit pode pedir a senha por ele.</source>
        <translation>No administrator prompt: Quorvel is not in a systemd-logind login session, so no polkit agent can ask for the password on its behalf.</translation>
    </message>
    <message>
        <source>Sem aviso de administrador: ao ligar a rota, o pkexec não achou um agente de autenticação do polkit nesta sessão. Instale um (como mate-polkit ou lxpolkit) e entre de novo.</source>
        <translation>No administrator prompt: when the route turned on, pkexec found no polkit authentication agent in this session. Install one (such as mate-polkit or lxpolkit) and sign in again.</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Início</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Jogos</source>
        <translation>Games</translation>
    </message>
    <message>
        <source>Rotas</source>
        <translation>Routes</translation>
    </message>
    <message>
        <source>Boost</source>
        <translation>Boost</translation>
    </message>
    <message>
        <source>Sessões</source>
        <translation>Sessions</translation>
    </message>
    <message>
        <source>Histórico</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Rede</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Reportar</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Ajustes</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Conta</source>
        <translation>Account</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>Ligando o túnel · %1</source>
        <translation>Starting the tunnel · %1</translation>
    </message>
    <message>
        <source>Conectado · %1</source>
        <translation>Connected · %1</translation>
    </message>
    <message>
        <source>Conexão automática ligada</source>
        <translation>Auto-connect on</translation>
    </message>
    <message>
        <source>Conexão automática desligada</source>
        <translation>Auto-connect off</translation>
    </message>
    <message>
        <source>Conexão automática</source>
        <translation>Auto-connect</translation>
    </message>
    <message>
        <source>Rota desligada · %1</source>
        <translation>Route off · %1</translation>
    </message>
    <message>
        <source>Rota sem túnel · %1</source>
        <translation>Route without a tunnel · %1</translation>
    </message>
</context>
<context>
    <name>TunnelPlan</name>
    <message>
        <source>O túnel precisa de permissão de administrador.</source>
        <translation>The tunnel needs administrator permission.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a porta local que leva as conexões TCP do jogo ao relay. Verifique o firewall.</source>
        <translation>Could not open the local port that carries the game&apos;s TCP connections to the relay. Check the firewall.</translation>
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
        <translation>The tunnel did not receive Quorvel&apos;s configuration. Connect again.</translation>
    </message>
    <message>
        <source>O túnel recusou a pasta de trabalho do Quorvel. Reinstale o Quorvel.</source>
        <translation>The tunnel refused Quorvel&apos;s working folder. Reinstall Quorvel.</translation>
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
    <message>
        <source>Nenhuma camada de captura disponível: o túnel precisa do iptables (filas do netfilter) e do dispositivo /dev/net/tun. Instale o iptables e carregue os módulos tun e nfnetlink_queue.</source>
        <translation>No capture layer available: the tunnel needs iptables (netfilter queues) and the /dev/net/tun device. Install iptables and load the tun and nfnetlink_queue modules.</translation>
    </message>
    <message>
        <source>A camada de quadros (filtros do tc e dispositivos TAP) não conseguiu ligar a captura nas placas de rede. Conecte de novo.</source>
        <translation>The frame layer (tc filters and TAP devices) could not start capturing on the network adapters. Connect again.</translation>
    </message>
    <message>
        <source>O sistema recusou a captura do túnel mesmo com permissão de administrador. Confira se o AppArmor ou o SELinux bloqueia o Quorvel.</source>
        <translation>The system refused the tunnel&apos;s capture even with administrator rights. Check whether AppArmor or SELinux blocks Quorvel.</translation>
    </message>
    <message>
        <source>Não foi possível abrir a fila de captura do netfilter. Outro programa de túnel pode estar usando a mesma fila.</source>
        <translation>Could not open the netfilter capture queue. Another tunnel program may be using the same queue.</translation>
    </message>
    <message>
        <source>O túnel não conseguiu abrir os sockets de rede do sistema. Conecte de novo.</source>
        <translation>The tunnel could not open the system&apos;s network sockets. Connect again.</translation>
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
        <translation>Could not get access to the route for the game&apos;s TCP connections.</translation>
    </message>
</context>
<context>
    <name>UpcomingRoute</name>
    <message>
        <source>EM BREVE</source>
        <translation>COMING SOON</translation>
    </message>
</context>
<context>
    <name>UpdateBar</name>
    <message>
        <source>Abrindo o instalador da versão %1...</source>
        <translation>Opening the installer for version %1...</translation>
    </message>
    <message>
        <source>Baixando a versão %1 — %2%</source>
        <translation>Downloading version %1 — %2%</translation>
    </message>
    <message>
        <source>Versão %1 disponível (obrigatória)</source>
        <translation>Version %1 available (required)</translation>
    </message>
    <message>
        <source>Versão %1 disponível</source>
        <translation>Version %1 available</translation>
    </message>
    <message>
        <source>Atualizar agora</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <source>Manifesto de atualização sem assinatura. Nada foi instalado.</source>
        <translation>Unsigned update manifest. Nothing was installed.</translation>
    </message>
    <message>
        <source>A assinatura do manifesto de atualização não confere. Nada foi instalado.</source>
        <translation>The update manifest signature doesn&apos;t match. Nothing was installed.</translation>
    </message>
    <message>
        <source>Manifesto de atualização inválido.</source>
        <translation>Invalid update manifest.</translation>
    </message>
    <message>
        <source>Endereço de atualização inválido.</source>
        <translation>Invalid update address.</translation>
    </message>
    <message>
        <source>Não foi possível consultar atualizações (%1).</source>
        <translation>Could not check for updates (%1).</translation>
    </message>
    <message>
        <source>Manifesto de atualização sem versão.</source>
        <translation>Update manifest has no version.</translation>
    </message>
    <message>
        <source>Manifesto de atualização incompleto (url/sha256).</source>
        <translation>Incomplete update manifest (url/sha256).</translation>
    </message>
    <message>
        <source>Não foi possível criar a pasta da atualização.</source>
        <translation>Could not create the update folder.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o instalador em %1.</source>
        <translation>Could not write the installer to %1.</translation>
    </message>
    <message>
        <source>Falha ao baixar a atualização (%1).</source>
        <translation>Failed to download the update (%1).</translation>
    </message>
    <message>
        <source>O instalador baixado não confere com o esperado. Nada foi instalado.</source>
        <translation>The downloaded installer doesn&apos;t match what was expected. Nothing was installed.</translation>
    </message>
    <message>
        <source>O download da atualização parou: nada chegou em %1 s. Tente de novo.</source>
        <translation>The update download stalled: nothing arrived for %1 s. Try again.</translation>
    </message>
    <message>
        <source>O instalador guardado não confere mais com o esperado. Nada foi instalado.</source>
        <translation>The saved installer no longer matches what was expected. Nothing was installed.</translation>
    </message>
    <message>
        <source>O instalador de atualizações recusou o manifesto: a assinatura não é a do Quorvel. Nada foi instalado.</source>
        <translation>The update installer refused the manifest: its signature isn&apos;t Quorvel&apos;s. Nothing was installed.</translation>
    </message>
    <message>
        <source>O instalador de atualizações não conseguiu gravar o pacote: falta espaço em disco? Nada foi instalado.</source>
        <translation>The update installer could not write the package: is the disk full? Nothing was installed.</translation>
    </message>
    <message>
        <source>Não foi possível preparar o instalador.</source>
        <translation>Could not prepare the installer.</translation>
    </message>
    <message>
        <source>Não foi possível abrir o instalador baixado.</source>
        <translation>Could not open the downloaded installer.</translation>
    </message>
    <message>
        <source>A assinatura digital do instalador não é a do Quorvel. Nada foi instalado.</source>
        <translation>The installer&apos;s digital signature isn&apos;t Quorvel&apos;s. Nothing was installed.</translation>
    </message>
    <message>
        <source>Instalação cancelada no pedido de administrador do sistema.</source>
        <translation>Installation canceled at the system&apos;s administrator prompt.</translation>
    </message>
    <message>
        <source>O pacote da atualização não é mais novo que o Quorvel instalado. Nada foi instalado.</source>
        <translation>The update package isn&apos;t newer than the installed Quorvel. Nothing was installed.</translation>
    </message>
    <message>
        <source>O instalador de atualizações do Quorvel não é confiável: reinstale o Quorvel. Nada foi instalado.</source>
        <translation>Quorvel&apos;s update installer isn&apos;t trusted: reinstall Quorvel. Nothing was installed.</translation>
    </message>
    <message>
        <source>Não foi possível instalar a atualização (erro %1).</source>
        <translation>Could not install the update (error %1).</translation>
    </message>
    <message>
        <source>Instalação não autorizada: a senha de administrador não foi aceita. Tente de novo. Nada foi instalado.</source>
        <translation>Installation not authorized: the administrator password was not accepted. Try again. Nothing was installed.</translation>
    </message>
    <message>
        <source>Instalação não autorizada: não há um agente de autenticação (polkit) nesta sessão para pedir a senha de administrador. Nada foi instalado.</source>
        <translation>Installation not authorized: there is no authentication agent (polkit) in this session to ask for the administrator password. Nothing was installed.</translation>
    </message>
    <message>
        <source>O pedido de permissão de administrador falhou (%1). Nada foi instalado.</source>
        <translation>The administrator permission request failed (%1). Nothing was installed.</translation>
    </message>
</context>
</TS>
