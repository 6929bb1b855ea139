// Page-side case logic timed against the real dispatcher: the case context
// of a five-participant situation and a conclusion merge at three artifacts
// sizes. Run by hand:  node bench/page/cases_model_bench.mjs [build-dir]
// The page's command bridge is replaced by a pipe to the headless tool
// (kovrel-invoke) on a fresh profile in a temporary data folder.
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { installDispatcherBridge } from './dispatcherBridge.mjs';
import { limited } from './pageBench.mjs';

const buildDir = path.resolve(process.argv[2] ?? process.env.KOVREL_BUILD_DIR ?? 'build');
const bridge = installDispatcherBridge(buildDir, 'kovrel-cases-bench-');

const { invoke } = await import('../../web/common/invoke.js');
const { mergeCaseArtifacts } = await import('../../web/common/cases/artifactsStore.js');
const { createCase } = await import('../../web/common/cases/caseRecords.js');
const { buildCaseContext } = await import('../../web/common/cases/context/caseContext.js');
const { aliasRows, newParticipant } = await import('../../web/common/cases/model/roles.js');
const { mergeArtifacts, parseArtifactsText, situationReportPatch } = await import('../../web/common/cases/model/artifacts.js');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
async function timeIt(runs, fn) {
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    const t0 = performance.now();
    await limited(`run ${i + 1}`, () => fn(i));
    times.push(performance.now() - t0);
  }
  return { median: median(times), min: Math.min(...times), max: Math.max(...times) };
}
const fmt = ({ median: m, min, max }) => `${m.toFixed(2)} ms (min ${min.toFixed(2)}, max ${max.toFixed(2)})`;
const prose = (n) => 'Наблюдение на уроке: участники спорили, педагог вмешался, договорились о встрече. '.repeat(Math.ceil(n / 80)).slice(0, n);

try {
  const slug = await limited('the profile', () => invoke('db_create_profile', { displayName: 'Bench' }));
  await limited('the unlock', () => invoke('db_unlock_profile', { profileSlug: typeof slug === 'string' ? slug : slug.slug, password: 'bench-password-123' }));

  // Five participants, each with an own registry card holding results.
  const names = ['Соколова Анна', 'Петров Олег', 'Иванов Кирилл', 'Смирнова Ольга', 'Кузнецов Дмитрий'];
  const roles = ['student', 'student', 'student', 'parent', 'teacher'];
  const cardIds = [];
  for (const name of names) {
    cardIds.push(
      await createCase({
        artifacts: {
          record_kind: 'registry_subject',
          situation_title: name,
          registry_profile: { full_name: name, phone: '+7 916 123 45 67' },
          expert: { fba: { text: prose(2500) }, child_profile: { text: prose(2000) } },
          consultation_case_summary: { conclusions: prose(1200), dynamics: prose(800), recommendations: prose(1200) },
        },
      }),
    );
  }
  for (let i = 0; i < 45; i += 1)
    await createCase({ artifacts: { record_kind: 'consultation_lite', situation_title: `Карточка ${i}`, expert: { fba: { text: prose(3000) } } } });
  const people = names.map((n, i) => newParticipant(roles[i], n));
  const rows = aliasRows(people);
  const situation = {
    record_kind: 'situation',
    situation_title: 'Конфликт в 7Б',
    situation_kind: 'conflict_bullying',
    situation_notes_append: prose(2000),
    situation_synthesis: { text: prose(2000), saved_at: new Date().toISOString() },
    expert: { bip: { text: prose(2000) } },
    expert_by_participant: Object.fromEntries(rows.map((r) => [r.alias_id, { fba: { text: prose(1500) } }])),
  };
  const linked = await createCase({
    aliases: rows,
    notesSanitized: prose(1500),
    artifacts: { ...situation, participant_links: rows.map((r, i) => ({ alias_id: r.alias_id, role: r.role, role_no: r.role_no, card_case_id: cardIds[i] })) },
  });
  const unlinked = await createCase({
    aliases: aliasRows(names.map((n, i) => newParticipant(roles[i], n))),
    notesSanitized: prose(1500),
    artifacts: situation,
  });

  let length = 0;
  const ctxLinked = await timeIt(15, async () => {
    length = (await buildCaseContext(linked, { commercial: false })).length;
  });
  const ctxUnlinked = await timeIt(9, () => buildCaseContext(unlinked, { commercial: false }));
  console.log(`buildCaseContext, 5 participants with stored card links: ${fmt(ctxLinked)}; ${length} characters`);
  console.log(`buildCaseContext, 5 participants, links resolved from the card list (57 cases): ${fmt(ctxUnlinked)}`);

  for (const [label, size] of [
    ['1 KB', 1024],
    ['100 KB', 100 * 1024],
    ['1 MB', 1024 * 1024],
  ]) {
    const analyses = [];
    for (let used = 0; used < size; used += 1100) analyses.push({ id: String(used), label: 'Анализ', text: prose(1000), saved_at: new Date().toISOString() });
    const id = await createCase({ artifacts: { record_kind: 'situation', situation_title: 'Размер', ai_analyses: analyses } });
    const stored = await invoke('db_get_case_artifacts', { caseId: id });
    const conclusion = prose(3000);
    const round = await timeIt(15, (i) => mergeCaseArtifacts(id, situationReportPatch(`${conclusion} ${i}`)));
    const pageOnly = await timeIt(15, (i) => JSON.stringify(mergeArtifacts(parseArtifactsText(stored), situationReportPatch(`${conclusion} ${i}`))));
    const read = await timeIt(15, () => invoke('db_get_case_artifacts', { caseId: id }));
    // Each write changes the text, as a merge does (an unchanged row costs no disk sync).
    const write = await timeIt(15, (i) =>
      invoke('db_update_case_artifacts', { caseId: id, payload: { case_artifacts_json: `${stored.slice(0, -1)},"n":${i}}` } }),
    );
    console.log(
      `conclusion merge at ${label} (${stored.length} characters stored): read-merge-write ${fmt(round)}; page side alone ${fmt(pageOnly)}; the read command ${fmt(read)}; the write command ${fmt(write)}`,
    );
  }
} finally {
  await bridge.close();
}
