<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>Engine</name>
    <message>
        <source>No such file or directory</source>
        <translation>нет такого файла или папки</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>нет доступа</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>операция не разрешена</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>на диске нет места</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>файловая система только для чтения</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>это папка</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>это не папка</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>ошибка ввода-вывода</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>недостаточно памяти</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>превышена дисковая квота</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>файл слишком большой</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>слишком много уровней символических ссылок</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>слишком длинное имя файла</translation>
    </message>
    <message>
        <source>not enough memory for the build</source>
        <translation>недостаточно памяти для расчёта</translation>
    </message>
    <message>
        <source>the build could not start its threads: %1</source>
        <translation>расчёт не смог запустить свои потоки: %1</translation>
    </message>
    <message>
        <source>the build failed: %1</source>
        <translation>расчёт не удался: %1</translation>
    </message>
    <message>
        <source>not enough memory for the build: it needs 254 MB</source>
        <translation>недостаточно памяти для расчёта: нужно 254 МБ</translation>
    </message>
</context>
</TS>
