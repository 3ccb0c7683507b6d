<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>Commands</name>
    <message>
        <source>Новая задача…</source>
        <translation>New Puzzle…</translation>
    </message>
    <message>
        <source>новая задача на заданном расстоянии от цели и заданной сложности, в игре</source>
        <translation>a new puzzle at the distance from the goal and of the difficulty asked for, in play</translation>
    </message>
    <message>
        <source>новая задача, тоже в игре</source>
        <translation>a new puzzle, also in play</translation>
    </message>
    <message>
        <source>Играть</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>игра: решать позицию на доске самому, ответ скрыт</source>
        <translation>play: solve the position on the board yourself, the answer hidden</translation>
    </message>
    <message>
        <source>вернуться к анализу позиции на доске</source>
        <translation>back to the analysis of the position on the board</translation>
    </message>
    <message>
        <source>Начать сначала</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>начать задачу сначала</source>
        <translation>start the puzzle again</translation>
    </message>
    <message>
        <source>Статистика…</source>
        <translation>Statistics…</translation>
    </message>
    <message>
        <source>статистика решённых задач; двойной щелчок по недавней задаче играет её заново</source>
        <translation>statistics of the puzzles solved; a double click on a recent puzzle plays it again</translation>
    </message>
    <message>
        <source>статистика решённых задач</source>
        <translation>statistics of the puzzles solved</translation>
    </message>
    <message>
        <source>Рассчитать базу данных…</source>
        <translation>Compute the Database…</translation>
    </message>
    <message>
        <source>рассчитать базу данных заново, с ходом расчёта в строке состояния</source>
        <translation>compute the database again, its progress in the status line</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>закрыть программу</source>
        <translation>close the program</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>отменить последнее изменение позиции</source>
        <translation>undo the last change of the position</translation>
    </message>
    <message>
        <source>взять ход назад</source>
        <translation>take a move back</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>вернуть отменённое</source>
        <translation>redo what was undone</translation>
    </message>
    <message>
        <source>повторить взятый назад ход</source>
        <translation>replay the move taken back</translation>
    </message>
    <message>
        <source>Сыграть ход из таблицы</source>
        <translation>Play the Move from the Table</translation>
    </message>
    <message>
        <source>сыграть ход выделенной строки (двойной щелчок по строке — этой строки)</source>
        <translation>play the move of the selected row (a double click on a row: that row&apos;s)</translation>
    </message>
    <message>
        <source>Лучший ход</source>
        <translation>Best Move</translation>
    </message>
    <message>
        <source>сыграть верхнюю строку: оптимальный ход</source>
        <translation>play the top row: an optimal move</translation>
    </message>
    <message>
        <source>Подсказка</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>обвести фишки, с которых начинается оптимальный ход</source>
        <translation>ring the pieces that start an optimal move</translation>
    </message>
    <message>
        <source>подсказка: фишка оптимального хода, при втором нажатии и её поле</source>
        <translation>hint: the piece of an optimal move, pressed again also its square</translation>
    </message>
    <message>
        <source>Оптимальная линия</source>
        <translation>Optimal Line</translation>
    </message>
    <message>
        <source>оптимальная линия до цели</source>
        <translation>an optimal line to the goal</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>скопировать позицию (поля c3 d3 …)</source>
        <translation>copy the position (squares c3 d3 …)</translation>
    </message>
    <message>
        <source>скопировать позицию на доске</source>
        <translation>copy the position on the board</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>вставить позицию: поля или номер расстановки</source>
        <translation>paste a position: squares or the number of a placement</translation>
    </message>
    <message>
        <source>Очистить доску</source>
        <translation>Clear the Board</translation>
    </message>
    <message>
        <source>снять все фишки</source>
        <translation>take all pieces off</translation>
    </message>
    <message>
        <source>Крупнее</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>крупнее: 100, 150, 200, 250, 300%</source>
        <translation>larger: 100, 150, 200, 250, 300%</translation>
    </message>
    <message>
        <source>Мельче</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>мельче</source>
        <translation>smaller</translation>
    </message>
    <message>
        <source>Обычный размер</source>
        <translation>Normal Size</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>окно на русском языке, со следующего запуска</source>
        <translation>the window in Russian, from the next start</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>окно на английском языке, со следующего запуска</source>
        <translation>the window in English, from the next start</translation>
    </message>
    <message>
        <source>Правила и клавиши</source>
        <translation>Rules and Keys</translation>
    </message>
    <message>
        <source>эта справка</source>
        <translation>this help</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>версия программы</source>
        <translation>the program&apos;s version</translation>
    </message>
    <message>
        <source>Курсор влево</source>
        <translation>Cursor Left</translation>
    </message>
    <message>
        <source>квадрат-курсор</source>
        <translation>the square cursor</translation>
    </message>
    <message>
        <source>стрелки</source>
        <translation>arrows</translation>
    </message>
    <message>
        <source>Курсор вправо</source>
        <translation>Cursor Right</translation>
    </message>
    <message>
        <source>Курсор вверх</source>
        <translation>Cursor Up</translation>
    </message>
    <message>
        <source>Курсор вниз</source>
        <translation>Cursor Down</translation>
    </message>
    <message>
        <source>Выбрать поле</source>
        <translation>Select the Square</translation>
    </message>
    <message>
        <source>под курсором: выбрать фишку, затем поле для хода</source>
        <translation>under the cursor: select a piece, then the square to move to</translation>
    </message>
    <message>
        <source>Снять выбор</source>
        <translation>Drop the Selection</translation>
    </message>
    <message>
        <source>снять выбор (или щелчок по выбранной фишке)</source>
        <translation>drop the selection (or click the selected piece)</translation>
    </message>
    <message>
        <source>Игра</source>
        <translation>Game</translation>
    </message>
    <message>
        <source>Ход</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>Позиция</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Пробел</source>
        <translation>Space</translation>
    </message>
</context>
<context>
    <name>Controller</name>
    <message>
        <source>Зорвентала</source>
        <translation>Zorventala</translation>
    </message>
    <message>
        <source>Нет базы данных</source>
        <translation>No database</translation>
    </message>
    <message>
        <source>Задача не решена</source>
        <translation>Puzzle not solved</translation>
    </message>
    <message>
        <source>Журнал задач</source>
        <translation>Puzzle record</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Задача не решена. Сдаться и оставить её?</source>
        <translation>The puzzle is not solved. Give it up and leave it?</translation>
    </message>
    <message>
        <source>В журнале задача будет отмечена как брошенная.</source>
        <translation>The record will mark it as given up.</translation>
    </message>
    <message>
        <source>База данных рассчитана за %1.</source>
        <translation>Database computed in %1.</translation>
    </message>
    <message>
        <source>Щёлкайте по клеткам, чтобы поставить фишки, или нажмите Ctrl+N для новой задачи.</source>
        <translation>Click squares to place pieces, or press Ctrl+N for a puzzle.</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Зорвентала</source>
        <translation>Zorventala</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>Цель: поставить все десять фишек на поля, обведённые красным: e8, f8, g8, h8, f7, g7, h7, g6, h6 и h5.</source>
        <translation>The goal: put all ten pieces on the squares ringed in red: e8, f8, g8, h8, f7, g7, h7, g6, h6 and h5.</translation>
    </message>
    <message>
        <source>Ход — это шаг одной фишки на соседнее пустое поле по горизонтали или вертикали либо цепочка прыжков одной фишки: прыжок через соседнюю фишку на пустое поле сразу за ней. Цепочка может остановиться после любого прыжка и считается одним ходом.</source>
        <translation>A move is a step of one piece to a neighbouring empty square, across or up and down, or a chain of jumps of one piece: a jump over a neighbouring piece to the empty square just behind it. A chain may stop after any jump and counts as one move.</translation>
    </message>
    <message>
        <source>В анализе заголовок и строка состояния показывают расстояние позиции: наименьшее число ходов до цели. Таблица справа перечисляет все ходы (h5g5 — с h5 на g5) и для каждого — сколько ходов потребует вся игра, если сделать его следующим; лучшие сверху. Зелёная строка сохраняет расстояние, жёлтая теряет ход, красная — больше. Число на фишке — лучший итог среди её ходов.</source>
        <translation>In analysis the caption and the status line show the position&apos;s distance: the fewest moves to the goal. The table on the right lists every move (h5g5: from h5 to g5) and for each how many moves the whole game takes if it is played next; the best on top. A green row keeps the distance, a yellow one loses a move, a red one more. The number on a piece is the best result among its moves.</translation>
    </message>
    <message>
        <source>В игре ответ скрыт: строка состояния считает сделанные ходы, таблица перечисляет их.</source>
        <translation>In play the answer is hidden: the status line counts the moves made, the table lists them.</translation>
    </message>
    <message>
        <source>Без базы данных все расстояния равны 0; рассчитать её можно в меню Игра → Рассчитать базу данных…</source>
        <translation>Without the database every distance is 0; compute it from the menu Game → Compute the Database…</translation>
    </message>
    <message>
        <source>Анализ (так окно открывается)</source>
        <translation>Analysis (as the window opens)</translation>
    </message>
    <message>
        <source>щелчок по полю</source>
        <translation>click on a square</translation>
    </message>
    <message>
        <source>поставить или снять фишку (любая кнопка мыши; двойной щелчок — два щелчка)</source>
        <translation>put a piece down or take it off (any mouse button; a double click is two clicks)</translation>
    </message>
    <message>
        <source>перетаскивание фишки</source>
        <translation>dragging a piece</translation>
    </message>
    <message>
        <source>переставить её на пустое поле, одним шагом истории</source>
        <translation>move it to an empty square, as one step of the history</translation>
    </message>
    <message>
        <source>двойной щелчок по строке</source>
        <translation>double click on a row</translation>
    </message>
    <message>
        <source>сыграть ход этой строки</source>
        <translation>play that row&apos;s move</translation>
    </message>
    <message>
        <source>Игра</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>перетаскивание, щелчок по фишке и затем по полю</source>
        <translation>dragging, or a click on a piece and then on a square</translation>
    </message>
    <message>
        <source>сделать ход, если фишка может дойти до поля</source>
        <translation>make the move, if the piece can reach the square</translation>
    </message>
    <message>
        <source>Окно</source>
        <translation>The window</translation>
    </message>
    <message>
        <source>Правила</source>
        <translation>Rules</translation>
    </message>
    <message>
        <source>Клавиши с буквами действуют и в русской раскладке. Пока база данных рассчитывается, действуют только масштаб, справка и выход.</source>
        <translation>Letter keys work on the Russian layout too. While the database is being computed, only the zoom, the help and quitting work.</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>недостаточно памяти</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>не удалось запустить поток расчёта: %1</source>
        <translation>could not start the computing thread: %1</translation>
    </message>
    <message>
        <source>Число фишек не равно 10</source>
        <translation>Not 10 pieces</translation>
    </message>
    <message>
        <source>Создание базы</source>
        <translation>Computing the database</translation>
    </message>
    <message>
        <source>База данных не загружена: расстояния неизвестны.</source>
        <translation>The database is not loaded: the distances are unknown.</translation>
    </message>
    <message>
        <source>Таблица ходов относится к другой позиции.</source>
        <translation>The table of moves belongs to another position.</translation>
    </message>
    <message>
        <source>Фишки уже стоят на цели.</source>
        <translation>The pieces are on the goal already.</translation>
    </message>
    <message>
        <source>База данных не знает оптимального хода из этой позиции: она неполная или повреждена.</source>
        <translation>The database knows no optimal move from this position: it is incomplete or damaged.</translation>
    </message>
    <message>
        <source>В базе данных нет позиций дальше цели.</source>
        <translation>The database has no position farther than the goal.</translation>
    </message>
    <message>
        <source>В базе данных нет позиций на расстоянии %1.</source>
        <translation>The database has no position at distance %1.</translation>
    </message>
    <message>
        <source>Задачу такой сложности на расстоянии %1 найти не удалось.</source>
        <translation>No puzzle of this difficulty was found at distance %1.</translation>
    </message>
    <message>
        <source>База данных неполная или повреждена: оптимальная линия обрывается в позиции %1 (номер %2, ходов до неё: %3).</source>
        <translation>The database is incomplete or damaged: the optimal line breaks off at the position %1 (number %2, moves to it: %3).</translation>
    </message>
    <message>
        <source>Позиция задаётся названиями полей от c3 до h8 через пробел или запятую (например, e8 f8 g8 h8 f7 g7 h7 g6 h6 h5) или номером расстановки десяти фишек от 0 до %1.</source>
        <translation>A position is given by the names of squares from c3 to h8, separated by spaces or commas (for example, e8 f8 g8 h8 f7 g7 h7 g6 h6 h5), or by the number of a placement of ten pieces from 0 to %1.</translation>
    </message>
    <message>
        <source>В буфере обмена нет текста. %1</source>
        <translation>The clipboard holds no text. %1</translation>
    </message>
    <message>
        <source>В буфере обмена не позиция: «%1». %2</source>
        <translation>The clipboard holds no position: “%1”. %2</translation>
    </message>
    <message>
        <source>Расстояние до цели (от 1 до %1):</source>
        <translation>Distance to the goal (1 to %1):</translation>
    </message>
    <message>
        <source>Ошибка чтения базы данных: %1.</source>
        <translation>Error reading the database: %1.</translation>
    </message>
    <message>
        <source>Чтобы рассчитать базу заново, удалите файл %1 и запустите программу.</source>
        <translation>To compute the database again, delete the file %1 and start the program.</translation>
    </message>
    <message>
        <source>Не удалось рассчитать базу данных: %1.</source>
        <translation>Could not compute the database: %1.</translation>
    </message>
    <message>
        <source>Да: расчёт займёт несколько секунд, файл базы данных (около 254 МБ) будет записан в папку пользователя %1.</source>
        <translation>Yes: computing takes a few seconds, and the database file (about 254 MB) is written to the user&apos;s folder %1.</translation>
    </message>
    <message>
        <source>Да: расчёт займёт несколько секунд, файл базы данных (около 254 МБ) будет записан в текущую папку %1.</source>
        <translation>Yes: computing takes a few seconds, and the database file (about 254 MB) is written to the current folder %1.</translation>
    </message>
    <message>
        <source>Не удалось создать папку для базы данных %1: %2.</source>
        <translation>Could not create the folder for the database %1: %2.</translation>
    </message>
    <message>
        <source>Настройки окна не прочитаны (%1): масштаб будет 100% и не запомнится.</source>
        <translation>The window&apos;s settings were not read (%1): the zoom is 100% and is not remembered.</translation>
    </message>
    <message>
        <source>Файл записи игр %1 повреждён. Он оставлен как есть, игры не записываются.</source>
        <translation>The record of games %1 is damaged. It is left as it is; games are not recorded.</translation>
    </message>
    <message>
        <source>Файл %1 — не запись игр этой программы. Он оставлен как есть, игры не записываются.</source>
        <translation>The file %1 is not this program&apos;s record of games. It is left as it is; games are not recorded.</translation>
    </message>
    <message>
        <source>Файл записи игр %1 записан более новой версией программы. Он оставлен как есть, игры не записываются.</source>
        <translation>The record of games %1 was written by a newer version of the program. It is left as it is; games are not recorded.</translation>
    </message>
    <message>
        <source>Файл записи игр %1 занят другой программой. Игры не записываются.</source>
        <translation>The record of games %1 is in use by another program. Games are not recorded.</translation>
    </message>
    <message>
        <source>Файл записи игр %1 недоступен для записи. Игры не записываются.</source>
        <translation>The record of games %1 cannot be written. Games are not recorded.</translation>
    </message>
    <message>
        <source>Не удалось дописать %1 (нет места на диске?). Последнее изменение задачи не записано.</source>
        <translation>Could not write to %1 (no space left on the disk?). The puzzle&apos;s last change is not recorded.</translation>
    </message>
    <message>
        <source>Не удалось открыть %1. Игры не записываются.</source>
        <translation>Could not open %1. Games are not recorded.</translation>
    </message>
    <message>
        <source>Оптимальная линия</source>
        <translation>Optimal line</translation>
    </message>
    <message>
        <source>Новая задача</source>
        <translation>New puzzle</translation>
    </message>
    <message>
        <source>Сложность:</source>
        <translation>Difficulty:</translation>
    </message>
    <message>
        <source>Недостаточно памяти для базы данных; расстояния будут показаны как 0.</source>
        <translation>Not enough memory for the database; the distances are shown as 0.</translation>
    </message>
</context>
<context>
    <name>Play</name>
    <message>
        <source>Сложность: %1 бит</source>
        <translation>Difficulty: %1 bits</translation>
    </message>
    <message>
        <source>Сложность: %1, %2 бит</source>
        <translation>Difficulty: %1, %2 bits</translation>
    </message>
    <message>
        <source>Лёгкая</source>
        <translation>Easy</translation>
    </message>
    <message>
        <source>Средняя</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Трудная</source>
        <translation>Hard</translation>
    </message>
    <message>
        <source>Любая</source>
        <translation>Any</translation>
    </message>
    <message>
        <source>Ходов: %1</source>
        <translation>Moves: %1</translation>
    </message>
    <message numerus="yes">
        <source>Решено за %n ход (кратчайшее решение %1)</source>
        <translation>
            <numerusform>Solved in %n move (shortest %1)</numerusform>
            <numerusform>Solved in %n moves (shortest %1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Решено за %n хода (кратчайшее решение %1)</source>
        <translation>
            <numerusform>Solved in %n move (shortest %1)</numerusform>
            <numerusform>Solved in %n moves (shortest %1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Решено за %n ходов (кратчайшее решение %1)</source>
        <translation>
            <numerusform>Solved in %n move (shortest %1)</numerusform>
            <numerusform>Solved in %n moves (shortest %1)</numerusform>
        </translation>
    </message>
    <message>
        <source>ход %1, %2: %3</source>
        <translation>move %1, %2: %3</translation>
    </message>
    <message>
        <source>Все ходы кратчайшие.</source>
        <translation>Every move was a shortest one.</translation>
    </message>
    <message>
        <source>Единственных ходов на пути: %1, найдено: %2</source>
        <translation>Only moves on the way: %1, found: %2</translation>
    </message>
    <message>
        <source>Подсказок: %1</source>
        <translation>Hints: %1</translation>
    </message>
    <message>
        <source>Ходов взято назад: %1</source>
        <translation>Moves taken back: %1</translation>
    </message>
    <message numerus="yes">
        <source>Начато сначала: %n раз</source>
        <translation>
            <numerusform>Restarted: %n time</numerusform>
            <numerusform>Restarted: %n times</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Начато сначала: %n раза</source>
        <translation>
            <numerusform>Restarted: %n time</numerusform>
            <numerusform>Restarted: %n times</numerusform>
        </translation>
    </message>
    <message>
        <source>Для игры на доске нужно ровно 10 фишек.</source>
        <translation>Play needs exactly 10 pieces on the board.</translation>
    </message>
    <message>
        <source>Фишки уже стоят на цели: расставьте задачу или возьмите новую (Ctrl+N).</source>
        <translation>The pieces are on the goal already: set up a puzzle or take a new one (Ctrl+N).</translation>
    </message>
    <message>
        <source>Для игры нужна база данных, а она не загружена.</source>
        <translation>Play needs the database, and it is not loaded.</translation>
    </message>
    <message>
        <source>Задача решена</source>
        <translation>Puzzle solved</translation>
    </message>
    <message>
        <source>Новая задача</source>
        <translation>New Puzzle</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Statistics</name>
    <message>
        <source>решена оптимально</source>
        <translation>solved optimally</translation>
    </message>
    <message>
        <source>решена</source>
        <translation>solved</translation>
    </message>
    <message>
        <source>не решена</source>
        <translation>not solved</translation>
    </message>
    <message>
        <source>не закончена</source>
        <translation>not finished</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Расстояние</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>Сыграно</source>
        <translation>Played</translation>
    </message>
    <message>
        <source>Решено</source>
        <translation>Solved</translation>
    </message>
    <message>
        <source>Оптимально</source>
        <translation>Optimally</translation>
    </message>
    <message>
        <source>Потеряно ходов, в среднем</source>
        <translation>Moves lost, mean</translation>
    </message>
    <message>
        <source>Время, в среднем</source>
        <translation>Time, mean</translation>
    </message>
    <message>
        <source>Лучшее время</source>
        <translation>Best time</translation>
    </message>
    <message>
        <source>Сложность</source>
        <translation>Difficulty</translation>
    </message>
    <message>
        <source>Начало</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>Ходов</source>
        <translation>Moves</translation>
    </message>
    <message>
        <source>Потеряно</source>
        <translation>Lost</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Итог</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Двойной щелчок — сыграть задачу заново</source>
        <translation>Double click: play the puzzle again</translation>
    </message>
    <message>
        <source>По расстоянию</source>
        <translation>By distance</translation>
    </message>
    <message>
        <source>По сложности</source>
        <translation>By difficulty</translation>
    </message>
    <message>
        <source>Последние задачи</source>
        <translation>Recent puzzles</translation>
    </message>
    <message>
        <source>Игрок</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>База данных</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Сыграно задач: %1, решено: %2, из них оптимально: %3.
</source>
        <translation>Puzzles played: %1, solved: %2, optimally: %3.
</translation>
    </message>
    <message>
        <source>Оптимальных решений подряд: сейчас %1, лучшая серия %2.
</source>
        <translation>Optimal solutions in a row: now %1, best run %2.
</translation>
    </message>
    <message>
        <source>Самая трудная решённая оптимально: задача %1, расстояние %2</source>
        <translation>Hardest solved optimally: puzzle %1, distance %2</translation>
    </message>
    <message>
        <source>, %1 бит</source>
        <translation>, %1 bits</translation>
    </message>
    <message>
        <source>Оптимально решённых задач пока нет.</source>
        <translation>No puzzle solved optimally yet.</translation>
    </message>
    <message>
        <source>Решённых задач пока нет</source>
        <translation>No puzzle solved yet</translation>
    </message>
    <message>
        <source>Потеряно ходов в каждой решённой задаче</source>
        <translation>Moves lost in each puzzle solved</translation>
    </message>
    <message>
        <source>Потеряно ходов</source>
        <translation>Moves lost</translation>
    </message>
    <message>
        <source>Среднее</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>Задача</source>
        <translation>Puzzle</translation>
    </message>
    <message>
        <source>База данных не загружена</source>
        <translation>The database is not loaded</translation>
    </message>
    <message>
        <source>Позиций на каждом расстоянии до цели</source>
        <translation>Positions at each distance from the goal</translation>
    </message>
    <message>
        <source>Позиций</source>
        <translation>Positions</translation>
    </message>
    <message>
        <source>брошена</source>
        <translation>given up</translation>
    </message>
    <message>
        <source>Брошено нерешёнными: %1.
</source>
        <translation>Given up unsolved: %1.
</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Нет базы данных: Игра → Рассчитать базу данных…</source>
        <translation>No database: Game → Compute the Database…</translation>
    </message>
    <message>
        <source>Зорвентала %1

Расстояния до цели всех 254 186 856 расстановок десяти фишек на доске 6×6: анализ позиции и игра.</source>
        <translation>Zorventala %1

The distances to the goal of all 254 186 856 placements of ten pieces on the 6×6 board: analysis of a position and play.</translation>
    </message>
    <message>
        <source>Игра</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Анализ</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Задача № %1</source>
        <translation>Puzzle No. %1</translation>
    </message>
    <message>
        <source>Расчитать базу данных?</source>
        <translation>Compute the database?</translation>
    </message>
    <message>
        <source>%1 не в формате настроек</source>
        <translation>%1 is not in the settings&apos; format</translation>
    </message>
    <message>
        <source>не удалось прочитать %1</source>
        <translation>cannot read %1</translation>
    </message>
</context>
</TS>
