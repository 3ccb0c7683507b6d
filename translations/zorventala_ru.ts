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
    <message>
        <source>cannot write %1: %2</source>
        <translation>не удалось записать %1: %2</translation>
    </message>
    <message>
        <source>cannot sync %1: %2</source>
        <translation>не удалось сбросить на диск %1: %2</translation>
    </message>
    <message>
        <source>%1 already exists</source>
        <translation>%1 уже существует</translation>
    </message>
    <message>
        <source>cannot rename %1 to %2: %3</source>
        <translation>не удалось переименовать %1 в %2: %3</translation>
    </message>
    <message>
        <source>cannot write to %1: %2</source>
        <translation>нельзя записать в %1: %2</translation>
    </message>
    <message>
        <source>not enough memory to write the file</source>
        <translation>недостаточно памяти, чтобы записать файл</translation>
    </message>
    <message>
        <source>the database is incomplete: %1 bytes instead of %2; the missing distances read 0</source>
        <translation>База данных неполная: в файле %1 байт вместо %2. Недостающие расстояния считаются равными 0.</translation>
    </message>
    <message>
        <source>the database file is too long: %1 bytes instead of %2; the bytes past the last placement are ignored</source>
        <translation>Файл базы данных слишком длинный: %1 байт вместо %2. Лишние байты не читаются.</translation>
    </message>
    <message>
        <source>the database is damaged: %1 byte(s) above %2, the first at offset %3 (value %4); those distances read 0</source>
        <translation>База данных повреждена: байтов больше %2 — %1, первый по смещению %3 (значение %4). Эти расстояния считаются равными 0.</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file but a directory</source>
        <translation>не удалось прочитать %1: это не обычный файл, а папка</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file but a FIFO</source>
        <translation>не удалось прочитать %1: это не обычный файл, а канал FIFO</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file but a character device</source>
        <translation>не удалось прочитать %1: это не обычный файл, а символьное устройство</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file but a block device</source>
        <translation>не удалось прочитать %1: это не обычный файл, а блочное устройство</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file but a socket</source>
        <translation>не удалось прочитать %1: это не обычный файл, а сокет</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file but a symbolic link</source>
        <translation>не удалось прочитать %1: это не обычный файл, а символическая ссылка</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file but a regular file</source>
        <translation>не удалось прочитать %1: это обычный файл</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file but of an unknown type</source>
        <translation>не удалось прочитать %1: это не обычный файл, а файл неизвестного типа</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>не удалось открыть %1: %2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удалось прочитать %1: %2</translation>
    </message>
    <message>
        <source>cannot read %1: it ended after %2 bytes, though it had %3 when it was opened: it changed while it was being read</source>
        <translation>не удалось прочитать %1: файл кончился после %2 байт, хотя при открытии в нём было %3: он изменился во время чтения</translation>
    </message>
    <message>
        <source>cannot create %1: %2</source>
        <translation>не удалось создать %1: %2</translation>
    </message>
    <message>
        <source>cannot create a temporary file beside %1</source>
        <translation>не удалось создать временный файл рядом с %1</translation>
    </message>
    <message>
        <source>the database is damaged: the goal reads distance %1 instead of 0</source>
        <translation>база данных повреждена: у цели записано расстояние %1 вместо 0</translation>
    </message>
    <message>
        <source>the database is damaged: placement %1 reads distance 0, which only the goal has (the file looks zeroed, in whole or in part)</source>
        <translation>база данных повреждена: у расстановки %1 записано расстояние 0, а оно бывает только у цели (файл, похоже, обнулён целиком или частично)</translation>
    </message>
</context>
</TS>
