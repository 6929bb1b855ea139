// Intake themes: reasons for referral in the client's own words, each
// standing for one or two problem keys (the order of the keys matters),
// built on first use.
import { onFirstUse } from '../../../common/firstUse.js';

export const intakeThemeGroupTable = onFirstUse(() =>
  Object.freeze([
    Object.freeze({ id: 'family_parenting', label: 'Семья и родительство', label_en: 'Family & Parenting' }),
    Object.freeze({ id: 'relationships', label: 'Отношения и близость', label_en: 'Relationships & Intimacy' }),
    Object.freeze({ id: 'emotions', label: 'Эмоции, тревога, настроение', label_en: 'Emotions, Anxiety & Mood' }),
    Object.freeze({ id: 'behavior_risk', label: 'Поведение, зависимости, риски', label_en: 'Behavior, Addictions & Risks' }),
    Object.freeze({ id: 'self_identity', label: 'Самопознание и личность', label_en: 'Self-Discovery & Identity' }),
    Object.freeze({ id: 'social', label: 'Социальная жизнь', label_en: 'Social Life' }),
    Object.freeze({ id: 'education_career', label: 'Учёба, карьера, цели', label_en: 'Education, Career & Goals' }),
    Object.freeze({ id: 'body_health', label: 'Тело, сон, здоровье', label_en: 'Body, Sleep & Health' }),
    Object.freeze({ id: 'crisis_loss', label: 'Кризисы и потери', label_en: 'Crises & Loss' }),
    Object.freeze({ id: 'work_burnout', label: 'Работа и выгорание', label_en: 'Work & Burnout' }),
    Object.freeze({ id: 'sexuality', label: 'Сексуальность', label_en: 'Sexuality' }),
    Object.freeze({ id: 'other', label: 'Другое (свой вариант)', label_en: 'Other (custom)' }),
  ]),
);

const theme = (id, group, problemKeys, label, label_en, aliases) =>
  Object.freeze({ id, label, label_en, group, problemKeys: Object.freeze(problemKeys), ...(aliases ? { aliases: Object.freeze(aliases) } : {}) });

// In catalogue order, which decides ties.
export const intakeThemes = onFirstUse(() =>
  Object.freeze([
    theme(
      'teen_parenting',
      'family_parenting',
      ['REL_FAM', 'DEV_WILL'],
      'Помощь подростку, проблемы в воспитании',
      'Adolescent support, parenting challenges',
      ['подросток', 'воспитание', 'родитель'],
    ),
    theme('child_problems', 'family_parenting', ['REL_FAM', 'DEV_EMO'], 'Проблемы с ребёнком: поведение, эмоции', "Child's behavior and emotional problems", [
      'ребёнок',
      'дети',
      'поведение',
    ]),
    theme('family_issues', 'family_parenting', ['REL_FAM'], 'Семейные проблемы', 'Family problems'),
    theme('divorce', 'family_parenting', ['REL_FAM'], 'Развод, расставание в семье', 'Divorce, family separation', ['развод', 'расставание']),
    theme('adult_children_parents', 'family_parenting', ['REL_FAM'], 'Отношения взрослых детей и родителей', 'Adult children and their parents'),
    theme('family_patterns', 'family_parenting', ['REL_FAM', 'DEV_SELF'], 'Семейные сценарии, повторяющиеся паттерны', 'Family scripts, recurring patterns', [
      'сценарий',
      'паттерн',
    ]),
    theme('conflicts', 'family_parenting', ['REL_FAM', 'ORG_CLIM'], 'Конфликты с близкими и в коллективе', 'Conflicts with family or colleagues', [
      'конфликт',
      'ссоры',
    ]),
    theme('codependency', 'relationships', ['REL_DEP'], 'Созависимость, зависимость в отношениях', 'Codependency, relationship addiction', ['созависимость']),
    theme('emotional_dependency', 'relationships', ['REL_DEP'], 'Эмоциональная зависимость от партнёра', 'Emotional dependence on a partner', [
      'зависимость',
      'партнёр',
    ]),
    theme('infidelity', 'relationships', ['REL_DEP', 'REL_FAM'], 'Измена, кризис доверия в паре', 'Infidelity, trust crisis in a couple', ['измена']),
    theme('jealousy', 'relationships', ['REL_DEP', 'REL_LOVE'], 'Ревность', 'Jealousy', ['ревность']),
    theme(
      'dating_difficulties',
      'relationships',
      ['REL_LOVE', 'DEV_COMM'],
      'Трудности в знакомствах и построении отношений',
      'Difficulties dating and building relationships',
      ['знакомства', 'свидания'],
    ),
    theme('loneliness', 'social', ['REL_PEER', 'DEV_COMM'], 'Одиночество, нет близких людей', 'Loneliness, no close people', ['одиночество']),
    theme('social_adaptation', 'social', ['DEV_COMM', 'REL_PEER'], 'Адаптация в новом коллективе, переезд', 'Adapting to a new group, relocation', [
      'адаптация',
      'переезд',
    ]),
    theme('surroundings', 'social', ['DEV_COMM', 'REL_PEER'], 'Трудности с окружением, друзьями', 'Difficulties with friends and surroundings'),
    theme('low_self_esteem', 'self_identity', ['DEV_SELF'], 'Низкая самооценка, неуверенность в себе', 'Low self-esteem, self-doubt', [
      'самооценка',
      'неуверенность',
    ]),
    theme('know_yourself', 'self_identity', ['DEV_SELF'], 'Познать себя, понять свои желания', 'Self-discovery, understanding own wishes'),
    theme(
      'assertiveness',
      'self_identity',
      ['DEV_WILL', 'DEV_COMM'],
      'Не умею отказывать, отстаивать свои границы',
      'Assertiveness, standing up for boundaries',
      ['границы', 'отказ'],
    ),
    theme('midlife_crisis', 'self_identity', ['DEV_SELF', 'DEV_EMO'], 'Кризис среднего возраста', 'Midlife crisis', ['кризис']),
    theme('emotional_poverty', 'emotions', ['DEV_EMO'], 'Эмоциональная скованность, трудно выражать чувства', 'Emotional numbness, hard to express feelings'),
    theme('depression_apathy', 'emotions', ['DEV_EMO'], 'Депрессия, апатия, нет сил', 'Depression, apathy, no energy', ['депрессия', 'апатия']),
    theme('anxiety_panic', 'emotions', ['DEV_EMO'], 'Панические атаки, повышенный уровень тревоги', 'Panic attacks, elevated anxiety', [
      'тревога',
      'паника',
      'ПА',
    ]),
    theme('fears_phobias', 'emotions', ['DEV_EMO'], 'Страхи, фобии', 'Fears, phobias', ['страх', 'фобия']),
    theme('stress', 'emotions', ['DEV_EMO'], 'Стресс, перегрузка', 'Stress, overload', ['стресс']),
    theme('neurosis', 'emotions', ['DEV_EMO'], 'Невроз, раздражительность, нервное напряжение', 'Neurosis, irritability, nervous tension'),
    theme('obsessive', 'emotions', ['DEV_EMO', 'DEV_WILL'], 'Навязчивые мысли и действия', 'Obsessive thoughts and actions', ['навязчивость', 'окр']),
    theme('sleep', 'body_health', ['DEV_EMO', 'DEV_TIME'], 'Нарушения сна, бессонница', 'Sleep problems, insomnia', ['сон', 'бессонница']),
    theme('psychosomatic', 'body_health', ['DEV_EMO'], 'Психосоматика', 'Psychosomatic symptoms'),
    theme('eating', 'body_health', ['DEV_EMO', 'DEV_WILL'], 'Нарушение пищевого поведения', 'Eating disorders', ['РПП', 'переедание', 'анорексия', 'булимия']),
    theme('aggression', 'behavior_risk', ['PREV_AGGR'], 'Агрессия, вспышки гнева', 'Aggression, anger outbursts', ['агрессия', 'гнев']),
    theme('addictions', 'behavior_risk', ['PREV_DEL'], 'Зависимости: алкоголь, вещества, игры', 'Addictions: alcohol, substances, gaming', [
      'алкоголь',
      'наркотики',
      'игры',
    ]),
    theme('suicide', 'crisis_loss', ['PREV_VICT'], 'Суицидальное поведение', 'Suicidal behavior', ['суицид', 'самоповреждение']),
    theme('violence_trauma', 'crisis_loss', ['PREV_VICT', 'SEX_SAFETY'], 'Насилие, психологическая травма', 'Violence, psychological trauma', [
      'насилие',
      'травма',
    ]),
    theme('bereavement', 'crisis_loss', ['PREV_VICT', 'DEV_EMO'], 'Утрата, горе, потеря близкого', 'Bereavement, grief, loss of a loved one', [
      'горе',
      'утрата',
    ]),
    theme('life_crises', 'crisis_loss', ['DEV_EMO', 'PREV_VICT'], 'Жизненный кризис, резкие перемены', 'Life crisis, sudden changes'),
    theme('psych_disorder_suspicion', 'crisis_loss', ['DEV_EMO'], 'Подозрение на психическое расстройство', 'Suspected mental disorder'),
    theme('burnout', 'work_burnout', ['ORG_BURN'], 'Профессиональное выгорание', 'Professional burnout', ['выгорание']),
    theme('business_difficulties', 'work_burnout', ['ORG_CLIM', 'EDU_CAREER'], 'Трудности в работе и бизнесе', 'Work and business difficulties'),
    theme('money_problems', 'work_burnout', ['ORG_LAW'], 'Проблемы с деньгами', 'Financial problems', ['финансы', 'долги']),
    theme('career_orientation', 'education_career', ['EDU_CAREER', 'EDU_PATH'], 'Профориентация, выбор профессии', 'Career guidance, choosing a profession', [
      'профессия',
      'профориентация',
    ]),
    theme('decision_goals', 'education_career', ['DEV_WILL', 'EDU_CAREER'], 'Принятие решений, постановка целей', 'Decision making, goal setting'),
    theme('goal_support', 'education_career', ['EDU_CAREER', 'DEV_WILL'], 'Поддержка в достижении целей', 'Support in reaching goals'),
    theme(
      'learning',
      'education_career',
      ['EDU_LRN', 'EDU_SELF'],
      'Учёба, мотивация, школа (подросток / молодой взрослый)',
      'Studies, motivation, school (adolescent / young adult)',
      ['школа', 'экзамены'],
    ),
    theme('sexuality', 'sexuality', ['SEX_RELATIONS', 'SEX_CONSENT'], 'Сексуальность, интимная жизнь', 'Sexuality, intimate life'),
    theme('fertility', 'sexuality', ['SEX_RELATIONS', 'DEV_EMO'], 'Планирование беременности, бесплодие', 'Pregnancy planning, infertility', ['беременность']),
    theme('serious_illness', 'crisis_loss', ['PREV_VICT', 'REL_FAM'], 'Тяжёлая болезнь — своя или близкого', 'Serious illness, own or of a loved one'),
    theme('dreams', 'self_identity', ['DEV_SELF'], 'Мечты, поиск смысла', 'Dreams, search for meaning'),
    theme('bullying', 'behavior_risk', ['PREV_BULL'], 'Травля, буллинг', 'Bullying, harassment', ['буллинг', 'травля']),
    theme('cyber_risks', 'behavior_risk', ['PREV_CYBER'], 'Онлайн-риски, соцсети, кибербуллинг', 'Online risks, social media, cyberbullying'),
  ]),
);

export const intakeThemeById = onFirstUse(() => Object.freeze(Object.fromEntries(intakeThemes().map((t) => [t.id, t]))));
