// The back end's list of people (the table kept by triggers) as the page's
// unit tests need it: each write gives the rows it changes the next change
// number (and each key an id of its own), and db_list_people_changes answers
// as the back end does (a page as pageOf gives it, in change order, `limit` rows and then the rest of the
// last one's change; removals only after a number above 0; with no more rows
// the newest number; only ids in (afterId, throughId] when given; the
// highest id).
//
//   const table = peopleTable();
//   table.write({ 'alias:a1/0': { names: ['Аня'], role: 'student', role_no: 1 } });
//   table.write({ 'alias:a1/0': null });   // removed
//   const call = table.backend({ terminal_get_config: () => ({ org_type: 'education' }) });

// A row's list of texts as the back end gives it: "" for none, the one
// text, or the list of several.
const field = (list) => (list.length === 0 ? '' : list.length === 1 ? list[0] : list);

// A phone as a page gives it: its last seven digits (all of them when it
// has fewer).
const tail = (phone) => phone.replace(/\D+/g, '').slice(-7);
const tails = (phones) => {
  if (phones === '' || phones === undefined) return '';
  const list = [...new Set((Array.isArray(phones) ? phones : [phones]).map(tail).filter((t) => t !== ''))];
  return field(list);
};

// A page of rows ([id, source, names, phones, emails, birth dates, role?,
// role number?, home addresses?], or [id] for a removal) as the back end
// gives it: ids, row kinds and names as columns, a row's values at one index
// of each, each kind ([source, role, role number]) once in `kinds`, names
// that an earlier row of the page has as that row's index, the contacts only
// of the rows that hold some ([row, value, …]); `rest` the paging's keys.
export function pageOf(rows, rest = {}) {
  const kinds = [];
  const kindAt = new Map();
  const namesAt = new Map();
  const page = { ids: [], kinds, row_kinds: [], names: [], phones: [], emails: [], birth_dates: [], addresses: [] };
  rows.forEach((row, i) => {
    page.ids.push(row[0]);
    if (row.length === 1) {
      page.row_kinds.push(null);
      page.names.push('');
      return;
    }
    const kind = [row[1], row[6] ?? '', (row[6] ?? '') === '' ? 0 : (row[7] ?? 0)];
    const key = JSON.stringify(kind);
    if (!kindAt.has(key)) {
      kindAt.set(key, kinds.length);
      kinds.push(kind);
    }
    page.row_kinds.push(kindAt.get(key));
    const names = row[2] ?? '';
    const namesKey = JSON.stringify(names);
    if (names !== '' && namesAt.has(namesKey)) page.names.push(namesAt.get(namesKey));
    else {
      if (names !== '') namesAt.set(namesKey, i);
      page.names.push(names);
    }
    const contacts = { phones: tails(row[3]), emails: row[4] ?? '', birth_dates: row[5] ?? '', addresses: row[8] ?? '' };
    for (const [c, v] of Object.entries(contacts)) if (v !== '' && !(Array.isArray(v) && v.length === 0)) page[c].push(i, v);
  });
  return { ...page, ...rest };
}

export function peopleTable() {
  const rows = new Map(); // key -> {change, row}
  const ids = new Map(); // key -> id
  let newest = 0;
  const write = (people) => {
    newest += 1;
    for (const [key, p] of Object.entries(people)) {
      if (!ids.has(key)) ids.set(key, ids.size + 1);
      const id = ids.get(key);
      const q = { source: 'participant', role: '', role_no: 0, names: [], phones: [], emails: [], birth_dates: [], addresses: [], ...p };
      const tail = q.addresses.length > 0 ? [q.role, q.role_no, field(q.addresses)] : q.role === '' ? [] : [q.role, q.role_no];
      const row = p === null ? [id] : [id, q.source, field(q.names), field(q.phones), field(q.emails), field(q.birth_dates), ...tail];
      rows.delete(key);
      rows.set(key, { change: newest, row, removed: p === null });
    }
  };
  const changes = ({ afterChange = 0, limit = 5000, afterId = 0, throughId = Infinity } = {}) => {
    if (!(limit >= 1 && limit <= 5000)) throw new Error('limit must be between 1 and 5000');
    const inRange = ({ row }) => row[0] > afterId && row[0] <= throughId;
    const after = [...rows.values()].filter((e) => e.change > afterChange && (afterChange > 0 || !e.removed) && inRange(e)).sort((a, b) => a.change - b.change);
    const page = [];
    const last_id = ids.size;
    for (const entry of after) {
      if (page.length >= limit && entry.change !== page[page.length - 1].change) {
        return pageOf(
          page.map((e) => e.row),
          { next_after_change: page[page.length - 1].change, more: true, last_id },
        );
      }
      page.push(entry);
    }
    return pageOf(
      page.map((e) => e.row),
      { next_after_change: newest, more: false, last_id },
    );
  };
  return {
    write,
    changes,
    // A command bridge that answers the list and the commands of `more`
    // ({command: (args) => answer}); any other command fails.
    backend(more = {}) {
      const answers = { terminal_get_config: () => ({ org_type: 'education' }), db_list_people_changes: changes, ...more };
      return async (cmd, args) => {
        if (!answers[cmd]) throw new Error(`unknown command ${cmd}`);
        return answers[cmd](args ?? {});
      };
    },
  };
}
