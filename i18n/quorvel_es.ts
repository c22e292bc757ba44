<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_419" sourcelanguage="pt_BR">
<context>
    <name>Main</name>
    <message>
        <source>Entre na sua conta para continuar.</source>
        <translation>Inicia sesión en tu cuenta para continuar.</translation>
    </message>
</context>
</TS>
