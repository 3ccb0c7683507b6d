// SPDX-License-Identifier: GPL-3.0-or-later
// The texts in the language shown: the window's translation files (converted
// at build time) and a small table of the page's own texts.
import translations from './generated/translations.json';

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

// Russian plural form of n: 0 one (1, 21), 1 few (2–4), 2 many.
function russianForm(n: number): number {
  const m10 = n % 10;
  const m100 = n % 100;
  if (m10 === 1 && m100 !== 11) return 0;
  if (m10 >= 2 && m10 <= 4 && (m100 < 10 || m100 >= 20)) return 1;
  return 2;
}

// A text of the window's in the language shown; %n and %1, %2 … filled in.
export function tr(context: string, source: string, ...args: (string | number)[]): string {
  const table = (translations as Record<string, Record<string, Record<string, string | string[]>>>)[language];
  let text: string = source;
  const found = language === 'en' ? table?.[context]?.[source] : undefined;
  const n = typeof args[0] === 'number' && source.includes('%n') ? (args[0] as number) : -1;
  if (Array.isArray(found)) text = found[n === 1 ? 0 : Math.min(1, found.length - 1)];
  else if (typeof found === 'string') text = found;
  if (n >= 0) {
    text = text.replace(/%n/g, String(n));
    args = args.slice(1);
  }
  return text.replace(/%(\d)/g, (whole, d) => (args[Number(d) - 1] !== undefined ? String(args[Number(d) - 1]) : whole));
}

// Of three Russian sources, the one whose form fits n ("ход", "хода", "ходов").
export function trPlural(context: string, sources: [string, string, string], n: number, ...args: (string | number)[]) {
  return tr(context, sources[russianForm(n)], n, ...args);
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
