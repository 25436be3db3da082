// The page's own words: the language is the player's choice, else the browser's first one the
// game speaks, else English, as the game decides once it runs (hw_speak); the loading screen,
// shown before that, goes by what the build wrote from the game's own rule. The game's words
// are the game's own.
const LANGUAGE_KEY = 'heartwood-page.language';  // the player's choice, beside the sound's
const RS = '\x1e';  // a record end in what the game is handed
// Written in by the build from the catalogues (page_words.h): the page's words in every
// language, {code: {english: words}}, and the language a browser's tag asks for by its first
// part, {tag: code}.
const PAGE_WORDS = /*PAGE_WORDS*/{};
const SPEAKS = /*SPEAKS*/{};

function chosen() {
  try {
    return localStorage.getItem(LANGUAGE_KEY) || '';
  } catch (e) {
    return '';
  }
}
const browserTags = () => navigator.languages || [navigator.language || 'en'];
// For the loading screen.
function startLanguage() {
  const choice = chosen();
  if (choice === 'en' || PAGE_WORDS[choice]) return choice;
  for (const tag of browserTags()) {
    const found = SPEAKS[String(tag).toLowerCase().split(/[-_]/)[0]];
    if (found) return found;
  }
  return 'en';
}

let language = startLanguage();
export const currentLanguage = () => language;
// The game runs: it speaks the language it decides, and so does the page from now on.
// `speak(chosen, tags)` is its hw_speak.
export function speakAsTheGame(speak) {
  language = speak(chosen(), browserTags().map(tag => tag + RS).join(''));
}
export const say = english => (PAGE_WORDS[language] || {})[english] || english;

// The player chose in the game: kept beside the sound setting, never in the saved game.
export function choose(code) {
  language = code;
  try {
    localStorage.setItem(LANGUAGE_KEY, code);
  } catch (e) {
  }
}

// The loading screen's words and the page's own, in the language.
export function showPageWords() {
  document.documentElement.lang = language.replace('_', '-');
  const loading = document.getElementById('loading');
  loading.setAttribute('aria-label', say('Loading Heartwood'));
  const status = document.getElementById('status');
  if (!loading.classList.contains('failed')) status.textContent = say('Loading…');
  const description = document.querySelector('meta[name=description]');
  if (description) description.content = say('Heartwood: collect hearts and raise a story stage, level by level.');
}
