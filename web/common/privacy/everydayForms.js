// The everyday forms of a known person's first name (Любовь: Люба, Любаша,
// Любочка, Любка; Арсений: Сеня, Сенька, Арсюша), each in every case.
//
// Forms come first from the table of everyday names in the dictionary's
// chunk (namedict/everydayNames.js: Таисия: Тася, Тая; Агафья: Гаша;
// Всеволод: Сева, Севка), which holds the forms no rule derives. The rules
// stay for the names the table lacks: the name's roots are the beginnings of
// its stem ("люб", "арс") and, with one to three letters dropped from its
// start, the roots of shortened forms ("сен" of Арсений, "кат" of
// Екатерина); a few names whose everyday forms change their consonants list
// their roots in namedict/irregularNames.js. The everyday first names of the
// dictionary made from a root (Сеня, Сенька, Сенечка) are taken with all
// their forms; every root also takes the everyday endings by rule (Ниночка,
// Тимурчик, Арсюша).

const VOWELS = /^[аеиоуыэюяё]/;
// Endings of an everyday form, declined like Любочка or like Тимурчик.
const FEMININE_ENDINGS = ['очка', 'ечка', 'енька', 'онька', 'уша', 'юша', 'аша', 'уля', 'уня', 'уся', 'юля', 'юня', 'юся', 'ка', 'ька'];
const MASCULINE_ENDINGS = ['чик', 'ик'];

function stemOf(name) {
  const m = /^(.+?)(?:ий|ия|ей|ья|ье|ай|ь|й|а|я|о)$/.exec(name);
  return m ? m[1] : name;
}

function declineFeminine(word, into) {
  const stem = word.slice(0, -1);
  const soft = word.endsWith('я');
  // After г, к, х and the hushing letters the genitive takes "и"; only
  // after a hushing letter may the instrumental take "ей" (Любочкой, Машей).
  const velarOrHushed = /[гкхжшчщ]$/.test(stem);
  const endings = soft ? ['я', 'и', 'е', 'ю', 'ей', 'ею'] : ['а', velarOrHushed ? 'и' : 'ы', 'е', 'у', 'ой', 'ою'];
  if (!soft && /[жшчщ]$/.test(stem)) endings.push('ей', 'ею');
  for (const e of endings) into.add(stem + e);
}

function declineMasculine(word, into) {
  into.add(word);
  for (const e of ['а', 'у', 'ом', 'е', 'и', 'ов']) into.add(word + e);
}

// The roots a first name's everyday forms are made from, and the roots of
// shortened forms that start elsewhere in the name.
export function nameRoots(name, dictionary = null) {
  const stem = stemOf(name);
  // A handful of roots each: lists, where sets cost more (the guard takes
  // the roots of every word of a large profile's names).
  const own = [];
  // Everyday forms keep the name's first three to five letters.
  for (let k = 3; k <= Math.min(5, stem.length); k += 1) addOnce(own, stem.slice(0, k));
  for (const r of dictionary?.irregularRoots(name) ?? []) addOnce(own, r);
  const inner = [];
  for (let d = 1; d <= 3 && stem.length - d >= 3; d += 1) {
    const rest = stem.slice(d);
    if (VOWELS.test(rest)) continue;
    for (let k = 3; k <= Math.min(4, rest.length); k += 1) {
      const root = rest.slice(0, k);
      if (!own.includes(root)) addOnce(inner, root);
    }
  }
  return { own, inner };
}

function addOnce(list, value) {
  if (!list.includes(value)) list.push(value);
}

const genderFits = (a, b) => a === 'c' || b === 'c' || a === b;

// Every folded everyday form of a folded first name of the given gender
// ("m", "f" or "c"); dictionary is the name table when loaded, else null.
// `lemmas`, when given, takes the nominatives of the forms the dictionary
// and the table hold (Дуня, Соня), which are also written in Latin.
export function everydayForms(name, gender, dictionary, lemmas = null) {
  const forms = new Set();
  const { own, inner } = nameRoots(name, dictionary);
  if (dictionary) {
    const take = (root, shortOnly) => {
      for (const { lemma, gender: g } of dictionary.everydayOf(root)) {
        if (lemma === name || !genderFits(g, gender)) continue;
        // A root from inside the name takes only a short form (Рина of
        // Марина), never another full name (Арина).
        if (shortOnly && lemma.length > root.length + 1 && !/(?:к|ш|н|с|л|ч)[ая]$|ик$/.test(lemma)) continue;
        lemmas?.add(lemma);
        for (const form of dictionary.formsOf(lemma, 'given')) forms.add(form);
        // Тимоша, Ксюша, Степаша take "-ка" too (Тимошка, Ксюшке), which
        // the dictionary seldom holds.
        if (/[жшх]а$/.test(lemma)) declineFeminine(`${lemma.slice(0, -1)}ка`, forms);
      }
    };
    for (const root of own) take(root, false);
    for (const root of inner) take(root, true);
  }
  for (const root of own) {
    if (root.length < 3) continue;
    for (const e of FEMININE_ENDINGS) declineFeminine(root + e, forms);
    for (const e of MASCULINE_ENDINGS) declineMasculine(root + e, forms);
  }
  for (const root of dictionary?.irregularRoots(name) ?? []) {
    declineFeminine(`${root}а`, forms);
    declineFeminine(`${root}я`, forms);
  }
  // The forms the table of everyday names gives (Тася of Таисия, Гаша of
  // Агафья, Севка of Всеволод), declined.
  for (const form of dictionary?.everydayFormsOf(name) ?? []) forms.add(form);
  for (const lemma of dictionary?.everydayLemmasOf(name) ?? []) lemmas?.add(lemma);
  forms.delete(name);
  lemmas?.delete(name);
  return forms;
}
