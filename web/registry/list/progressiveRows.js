// Which rows of a long list to draw now. Rows drawn before stay drawn
// wherever the list puts them; of the rows not drawn yet, the first `budget`
// in list order join them. So a list is drawn from its top a slice at a
// time, and a list read again with new rows among the old (after an import)
// keeps every row it showed and takes the new ones in by slices, instead of
// drawing a shorter prefix again and taking out of the document the old
// rows that the new ones pushed past its end.
export function rowsToDraw(list, idOf, drawn, budget) {
  const rows = [];
  let left = budget;
  for (const item of list ?? []) {
    if (drawn.has(idOf(item))) {
      rows.push(item);
    } else if (left > 0) {
      rows.push(item);
      left -= 1;
    }
  }
  return { rows, complete: rows.length === (list ?? []).length };
}
