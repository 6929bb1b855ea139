// The window's header texts: the application's title and the subtitle of
// what the window shows (the gate and the set-up share one).
import { currentEdition } from '../common/edition.js';
import { currentProduct } from '../common/products/products.js';

export function appTitle(product = currentProduct(), edition = currentEdition()) {
  if (product.title_ru === 'Kovrel Terminal — школа' && edition === 'intl') return 'Kovrel Terminal — School';
  return product.title_ru;
}

const SUBTITLES = {
  manager: ['Дашборд руководителя', 'Manager dashboard'],
  educator_lite: ['Педагог lite — бесплатный режим', 'Educator Lite — Free Mode'],
};

export function workspaceSubtitle(kind, edition = currentEdition()) {
  const [ru, en] = SUBTITLES[kind] ?? ['Настройка рабочего места', 'Workspace Configuration'];
  return edition === 'intl' ? en : ru;
}
