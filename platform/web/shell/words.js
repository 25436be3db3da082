// The page's own words: the language is the player's choice, else the browser's first one the
// game speaks, else English. The game's words are the game's own.
const LANGUAGE_KEY = 'heartwood-page.language';  // the player's choice, beside the sound's
// The page's words in every language, {code: {english: words}}, written in by the build from
// the catalogues (their "page" entries).
const PAGE_WORDS = /*PAGE_WORDS*/{};
const LANGUAGES = ['en', ...Object.keys(PAGE_WORDS)];

function spoken(tag) {
  const t = String(tag).toLowerCase().replace(/-/g, '_');
  const lang = t.split('_')[0];
  if (lang === 'pt') return 'pt_BR';
  if (lang === 'zh') return 'zh_CN';
  return LANGUAGES.includes(lang) ? lang : null;
}
function startLanguage() {
  try {
    const chosen = localStorage.getItem(LANGUAGE_KEY);
    if (LANGUAGES.includes(chosen)) return chosen;
  } catch (e) {
  }
  for (const tag of navigator.languages || [navigator.language || 'en']) {
    const found = spoken(tag);
    if (found) return found;
  }
  return 'en';
}

let language = startLanguage();
export const currentLanguage = () => language;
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
