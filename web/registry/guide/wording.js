// The product name and the commercial centre's wording of the registry's
// Russian help texts.

export function editionProductName(commercial) {
  return commercial ? 'Ruvo' : 'Kovrel';
}

const COMMERCIAL_REPLACEMENTS = Object.freeze([
  ['Kovrel', 'Ruvo'],
  ['школы или центра', 'центра'],
  ['школы', 'центра'],
  ['директора или зама', 'руководителя центра'],
  ['директору и одному заместителю', 'руководителю центра и ответственному сотруднику'],
]);

export function toCommercialWording(text) {
  return COMMERCIAL_REPLACEMENTS.reduce((s, [from, to]) => s.replaceAll(from, to), String(text ?? ''));
}
