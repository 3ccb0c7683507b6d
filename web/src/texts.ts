// SPDX-License-Identifier: GPL-3.0-or-later
// The texts in the language shown: the window's, which the page module
// translates (its table is made from the window's translation files at build
// time), and a small table of the page's own texts.

export type Language = 'ru' | 'en';

let language: Language = 'ru';

export function chooseLanguage(saved: string | null): Language {
  if (saved === 'ru' || saved === 'en') return saved;
  const wanted = (navigator.languages?.[0] ?? navigator.language ?? 'ru').toLowerCase();
  return wanted.startsWith('ru') ? 'ru' : 'en';
}
export function setLanguage(l: Language): void {
  language = l;
}
export function currentLanguage(): Language {
  return language;
}

// The page module's translate(context, source, n), in the language set on
// it; until the module is there, the Russian source stands.
let translate: ((context: string, source: string, n: number) => string) | null = null;
export function setTranslator(t: (context: string, source: string, n: number) => string): void {
  translate = t;
}

// A text of the window's in the language shown; %n and %1, %2 … filled in.
export function tr(context: string, source: string, ...args: (string | number)[]): string {
  const n = typeof args[0] === 'number' && source.includes('%n') ? (args[0] as number) : -1;
  let text = translate ? translate(context, source, n) : source;
  if (n >= 0) {
    text = text.replace(/%n/g, String(n));
    args = args.slice(1);
  }
  return text.replace(/%(\d)/g, (whole, d) => (args[Number(d) - 1] !== undefined ? String(args[Number(d) - 1]) : whole));
}

const PageTexts = {
  ru: {
    databaseTitle: 'База данных',
    computeOffer:
      'Для расстояний нужна база данных (254 МБ). Рассчитать её в браузере? Это займёт от 10 секунд до минуты; файл останется в хранилище браузера.',
    compute: 'Рассчитать',
    openFile: 'Открыть файл Зорвентала.dat…',
    later: 'Позже',
    cancel: 'Отмена',
    computing: 'Расчёт базы данных…',
    writing: 'Запись в хранилище браузера…',
    loading: 'Загрузка базы данных…',
    saveFile: 'Сохранить базу данных в файл…',
    notDatabase: 'Этот файл — не база данных Зорвентала (размер или содержимое не те).',
    share: 'Поделиться ссылкой',
    copied: 'Ссылка скопирована:',
    exportRecord: 'Сохранить запись игр в файл…',
    importRecord: 'Загрузить запись игр из файла…',
    threads: '— потоков',
    language: 'Язык',
    noStore: 'Браузер не даёт хранилища (OPFS): база данных не сохранится.',
    statistics: 'Статистика',
    solved: 'Решено задач',
    started: 'Начато задач',
    lostPerPuzzle: 'Потеряно ходов по задачам',
    recent: 'Недавние задачи',
    ok: 'ОК',
    stopped: 'Расчёт остановлен.',
    offline: 'Страница работает без сети.',
    noRecord: 'Записи игр ещё нет.',
    notRecord: 'Этот файл — не запись игр (не файл SQLite).',
    replaceRecord: 'Заменить запись игр этого браузера записью из файла (задач в ней: %n)? Нынешняя запись пропадёт; сохраните её сначала, если она нужна.',
    replace: 'Заменить',
  },
  en: {
    databaseTitle: 'Database',
    computeOffer:
      'The distances need the database (254 MB). Compute it in the browser? It takes from 10 seconds to a minute; the file stays in the browser\'s storage.',
    compute: 'Compute',
    openFile: 'Open a Зорвентала.dat file…',
    later: 'Later',
    cancel: 'Cancel',
    computing: 'Computing the database…',
    writing: 'Writing to the browser\'s storage…',
    loading: 'Loading the database…',
    saveFile: 'Save the database to a file…',
    notDatabase: 'This file is not a Зорвентала database (wrong size or contents).',
    share: 'Share a link',
    copied: 'Link copied:',
    exportRecord: 'Save the record of games to a file…',
    importRecord: 'Load a record of games from a file…',
    threads: '— threads',
    language: 'Language',
    noStore: 'The browser gives no storage (OPFS): the database will not be kept.',
    statistics: 'Statistics',
    solved: 'Puzzles solved',
    started: 'Puzzles started',
    lostPerPuzzle: 'Moves lost per puzzle',
    recent: 'Recent puzzles',
    ok: 'OK',
    stopped: 'The computation was stopped.',
    offline: 'The page works offline.',
    noRecord: 'There is no record of games yet.',
    notRecord: 'This file is not a record of games (not an SQLite file).',
    replaceRecord: 'Replace the record of games kept in this browser with the file\'s (puzzles in it: %n)? The present record is lost; save it first if you need it.',
    replace: 'Replace',
  },
};
export type PageText = keyof (typeof PageTexts)['ru'];
export function pt(key: PageText): string {
  return PageTexts[language][key];
}
