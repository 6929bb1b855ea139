// The forms of stored people that no test declares: everyday forms of a
// first name, one part of a double surname, Latin spellings, a birth date
// written otherwise than stored, a home address written as people write it,
// and a name split at a line end, each typed into the AI workspace for a
// registry subject of its own. The test declares only what the registry
// stores; the runner's oracle derives the forms and checks what the fake
// received. What today's outgoing guard lets through is listed in
// known-gaps.mjs, one entry per person, so that each entry goes as the guard
// learns that form.
import { initialPassportDraft, taxonomyPassportJson } from '../../web/common/cases/model/passport.js';
import { until } from './fixtures.mjs';
import { routeApiToFake, russianSpecialist } from './page-helpers.mjs';
import { startRemoteFake } from './remote-fake.mjs';

const CHAT = '/api/terminal/ai/chat';
const PASSWORD = 'пароль-для-форм-2026';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const { setUp, signIn, openSection } = russianSpecialist(PASSWORD);

// The registry subjects, each with what the registry stores of them, and
// the line typed of each.
const SUBJECTS = [
  [{ full_name: 'Карпова Ульяна Денисовна', grade_class: '3Б' }, 'Уля-Улечка не хочет идти в школу.'],
  [{ full_name: 'Кожевникова Таисия', grade_class: '4А' }, 'Тасенька плачет на переменах.'],
  [{ full_name: 'Рябов Всеволод', grade_class: '5В' }, 'Вчера Севка опять подрался.'],
  [{ full_name: 'Орлова-Кравец Дина', grade_class: '6А' }, 'Орловой трудно в новом классе.'],
  [{ full_name: 'Звонарёв Фёдор', grade_class: '7А' }, 'Отец пишет из-за границы: Fyodor Zvonaryov, grade 7.'],
  [{ full_name: 'Сабитова Алсу', grade_class: '2А', birth_date: '2016-08-19' }, 'Девочка родилась 19 авг. 2016, в анкете 08/19/2016.'],
  [{ full_name: 'Логинов Пётр', grade_class: '8Б', address: 'ул. Рябиновая, д. 9, кв. 31' }, 'Семья живёт на Рябиновой 9-31.'],
  [{ full_name: 'Черепанова Дарья', grade_class: '9А' }, 'Черепа-\nновой позвонить вечером.'],
];

async function seedSubjects(invoke) {
  const passport = taxonomyPassportJson(initialPassportDraft());
  for (const [i, [profile]] of SUBJECTS.entries()) {
    const caseId = `5b0c3e00-0000-4000-a000-0000000001${String(i).padStart(2, '0')}`;
    await invoke('db_insert_case', { caseId, taxonomyPassportJson: passport, notesSanitized: '', aliases: [] });
    await invoke('db_update_case_artifacts', {
      caseId,
      payload: {
        case_artifacts_json: JSON.stringify({
          record_kind: 'registry_subject',
          situation_title: `${profile.full_name} · ${profile.grade_class}`,
          situation_kind: 'student_support',
          registry_profile: profile,
        }),
      },
    });
  }
}

export async function storedPeopleTypedInTheirEverydayFormsLeaveNothing({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(SUBJECTS.map(([p]) => ({ names: [p.full_name], birthDates: p.birth_date ? [p.birth_date] : [], addresses: p.address ? [p.address] : [] })));
  remote.reset();
  await setUp(invoke);
  await seedSubjects(invoke);
  await routeApiToFake(page, remote);
  await signIn(page, baseURL);
  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  const ws = page.locator('.ai-workspace');
  for (const [, line] of SUBJECTS) {
    const before = remote.received(CHAT).length;
    await ws.getByLabel('Сообщение').fill(line);
    await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
    await until('the request', async () => remote.received(CHAT).length > before);
    await ws
      .getByText(/Ответ консультанта/)
      .first()
      .waitFor();
    await until('the message field free again', async () => await ws.getByLabel('Сообщение').isEditable());
  }
  await screenshot('answers');
}
