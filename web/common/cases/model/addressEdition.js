// A few case texts follow the page address's own edition parameter, where an
// absent parameter means Russian (unlike currentEdition, whose default is
// the international edition).
export function addressEditionIsIntl() {
  const search = globalThis.window?.location?.search ?? '';
  return new URLSearchParams(search).get('edition') === 'intl';
}
