<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>Main</name>
    <message>
        <source>Entre na sua conta para continuar.</source>
        <translation>Sign in to your account to continue.</translation>
    </message>
</context>
</TS>
