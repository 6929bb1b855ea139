// Pure parts of the setup sections: step summaries for the breadcrumbs, the
// module groups, and the network section's intro texts and code errors.
import { orgTypeCards, roleCards } from '../../common/catalogue/modules.js';
import { checkChildInviteIn, checkParentInviteIn, stepTitle } from './setupRules.js';

const set = (v) => typeof v === 'string' && v.trim() !== '';

export function stepSummary(step, setup) {
  switch (step) {
    case 'org':
      return setup.orgType === 'education' || setup.orgType === 'commercial' ? orgTypeCards[setup.orgType].title : '';
    case 'profile':
      return roleCards[setup.profileRole]?.title ?? '';
    case 'federation':
      if (setup.workspacePreset === 'educator_lite') {
        return set(setup.parentIn) ? 'Связь с руководителем' : 'Без связи с руководителем';
      }
      if (setup.workspacePreset === 'specialist') {
        return set(setup.parentIn) ? 'Подключён к руководителю' : 'Автономный режим';
      }
      if (setup.territorialManager) return set(setup.childIn) ? 'Организация подключена' : 'Организации не подключены';
      return set(setup.childIn) ? 'Специалист подключён' : 'Специалисты не подключены';
    case 'organization': {
      const d = setup.installationDraft ?? {};
      const parts = [d.organization_label, d.settlement].filter(set).map((v) => v.trim());
      if (parts.length > 0) return parts.join(', ');
      return set(setup.displayName) ? setup.displayName.trim() : 'Не заполнено';
    }
    default:
      return '';
  }
}

// What a save did with a pasted incoming code (a specialist's code from the
// manager's dashboard, a manager's code of an organisation or specialist):
// null when no code was given; "connected" when the registration and the
// attach went through; "waiting" when the settings are stored but the network
// did not answer, with its error. A specialist's or educator's incoming code
// is the parent code, a manager's the child code.
export function networkOutcome(setup, registrationError) {
  const specialistSide = setup.workspacePreset === 'educator_lite' || setup.workspacePreset === 'specialist';
  const code = specialistSide ? setup.parentIn : setup.childIn;
  if (!set(code)) return null;
  if (registrationError === null || registrationError === undefined || registrationError === '') {
    return { state: 'connected', text: `${stepSummary('federation', setup)}.` };
  }
  return {
    state: 'waiting',
    text:
      'Настройки сохранены, код подключения записан, но подключение не выполнено: сеть не ответила ' +
      `(${registrationError}). Когда появится связь, сохраните настройки ещё раз в разделе «Настройки» — подключение будет повторено.`,
  };
}

// The crumbs before the current step that have something to say.
export function breadcrumbs(visibleSteps, currentSection, setup) {
  const index = visibleSteps.indexOf(currentSection);
  if (index <= 0) return [];
  return visibleSteps
    .slice(0, index)
    .map((step) => ({ step, title: stepTitle(step), summary: stepSummary(step, setup) }))
    .filter((c) => c.summary !== '');
}

export const moduleGroups = Object.freeze([
  {
    id: 'individual_reception',
    title_ru: 'Журнал индивидуального приёма',
    description:
      'Реестр клиентов с ФИО (по желанию) и журнал консультаций; ИИ в экспертном режиме, разбор документов, план и отчёт индивидуальной консультации.',
    moduleKeys: ['reception_journal', 'consultation_journal'],
  },
  {
    id: 'ipr',
    title_ru: 'ИПР — личное дело ребёнка',
    description: 'Ручное ведение личного дела ребёнка; заключения ИИ, разбор документов, план и отчёт ИПР.',
    moduleKeys: ['ipr'],
    schoolLikeOnly: true,
  },
  {
    id: 'group_sessions',
    title_ru: 'Групповые занятия',
    description: 'Журнал групповых занятий; разбор документов ИИ, план и отчёт групповой работы.',
    moduleKeys: ['group_sessions'],
  },
  {
    id: 'safe_environment',
    title_ru: 'Безопасная среда',
    description: 'Школьная программа безопасной среды; разбор документов ИИ, план и отчёт программы.',
    moduleKeys: ['safe_environment'],
    schoolLikeOnly: true,
  },
]);

export function visibleModuleGroups(schoolLike) {
  return moduleGroups.filter((g) => schoolLike || !g.schoolLikeOnly);
}

export function isModuleGroupOn(group, modules) {
  return group.moduleKeys.length > 0 && group.moduleKeys.every((k) => modules?.[k] === true);
}

export function setModuleGroup(modules, group, on) {
  const next = { ...modules };
  for (const k of group.moduleKeys) next[k] = on;
  return next;
}

const INTRO_ANY = {
  lead: 'Здесь настраивается сетевое окружение вашего рабочего места.',
  paragraphs: [
    'Связи строятся по ссылкам PARENT-… (от руководителя к подчинённому) и CHILD-… (от подчинённого к руководителю). Не смешивайте типы ссылок в полях ввода.',
  ],
};

export function federationIntroText({ orgType, profileRole, preset, isManager, territorial }) {
  if (preset === 'educator_lite') {
    return {
      lead: 'Здесь настраивается сетевое окружение вашего рабочего места.',
      paragraphs: ['Связь с панелью руководителя школы необязательна. Если директор прислал код — вставьте только PARENT-… от его рабочего места.'],
    };
  }
  if (preset === 'specialist' && orgType === 'commercial') {
    return {
      lead: 'Сетевое окружение рабочего места специалиста.',
      paragraphs: [
        'Подключитесь к кабинету руководителя центра: вставьте его код PARENT-… или отправьте ему свой дочерний код CHILD-… (мессенджер, почта, лично).',
        'В поле «код руководителя» принимается только PARENT-… — не вставляйте сюда дочерние коды других специалистов.',
      ],
    };
  }
  if (preset === 'specialist' && orgType === 'education') {
    return {
      lead: 'Здесь настраивается сетевое окружение вашего рабочего места.',
      paragraphs: [
        'Вы можете подключить своё рабочее место к рабочему месту непосредственного руководителя — например, директора школы: примите код от него или отправьте ему свой (мессенджер, почта, бумажная записка).',
        'В поле подключения к руководителю вставляйте только код формата PARENT-… от директора вашей организации. Код органа управления (муниципалитета, региона, ведомства) сюда вставлять нельзя — уровни панелей не смешиваются.',
        'Блок подключения к платформе Mirtavo для родителей появится здесь позже.',
      ],
    };
  }
  if (isManager && territorial && orgType === 'education') {
    return {
      lead: 'Управленческая панель на территории — без привычной «бумажной» отчётности сверху.',
      paragraphs: [
        'Эта система не требует раздавать приказы вниз и собирать отчёты вверх. Подотчётные организации сами подключаются к вашей панели: директор школы присылает вам свою дочернюю ссылку (CHILD-…), вы её принимаете — и агрегированные сводки по профилактической работе появляются у вас автоматически.',
        'Вы объединяете школы и другие организации в единую управленческую панель, которая помогает совершенствовать отчётность при минимуме ваших усилий. Верификацию источников данных выполняете вы сами, принимая или отклоняя ссылки.',
        'Принимайте только CHILD-… от руководителей организаций. Ссылки специалистов (психологов, соцпедагогов) сюда не подходят — они работают на уровень ниже, через директора.',
        'При необходимости передайте свою родительскую ссылку (PARENT-…) вышестоящему уровню, перед которым вы отчитываетесь.',
      ],
    };
  }
  if (isManager && territorial && orgType === 'commercial') {
    return {
      lead: 'Панель управления сетью центров.',
      paragraphs: [
        'Подключайте филиалы и центры по дочерним ссылкам (CHILD-…) от их руководителей. Сводные показатели собираются на вашей панели без персональных данных клиентов.',
        'Ссылки специалистов центров сюда не подставляйте — только уровень руководителя организации.',
      ],
    };
  }
  if (isManager && !territorial && orgType === 'commercial') {
    return {
      lead: 'Сетевое окружение руководителя центра.',
      paragraphs: [
        'Передайте родительскую ссылку (PARENT-…) специалистам — они подключат к вам обобщённые сводки без персональных данных.',
        'Дочерние ссылки (CHILD-…) от специалистов вставляйте в поле подключения, если они прислали их вам первыми.',
        'Если вы входите в сеть центров с единой администрацией, отправьте свою дочернюю ссылку (CHILD-…) в головной офис — он подключит ваш центр так же, как вы подключаете специалистов.',
      ],
    };
  }
  if (isManager && !territorial && profileRole === 'director' && orgType === 'education') {
    return {
      lead: 'Сетевое окружение руководителя организации.',
      paragraphs: [
        'Ваше сетевое окружение состоит из связей между подчинёнными специалистами и вышестоящим уровнем управления.',
        'Рабочее место может создать каждый психолог, социальный педагог или иной специалист в организации. Обобщённые сводные данные будут отражаться и автоматически обновляться на вашей панели — без персональных дел и ФИО.',
        'Передайте специалистам родительскую ссылку (PARENT-…). Дочерние ссылки (CHILD-…) от них вставляйте в поле подключения специалиста.',
        'Ваша панель, в свою очередь, может быть подключена к панели ведомства или координатора, перед которым вы отчитываетесь о профилактической работе: для этого отправьте наверх свою дочернюю ссылку (CHILD-…).',
      ],
    };
  }
  return INTRO_ANY;
}

export function federationCodeErrors({ preset, isManager, territorial, parentIn, childIn }) {
  return {
    parentInError: preset === 'specialist' || preset === 'educator_lite' ? checkParentInviteIn(parentIn) : null,
    childInError: isManager ? checkChildInviteIn(childIn, { territorial }) : null,
  };
}
