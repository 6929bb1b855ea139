// The texts of the SessionTags field by profile, as [Russian, English].
export const TAG_PROFILE_TEXTS = Object.freeze({
  consultation: {
    intro: [
      'Темы сопровождения — тот же справочник формулировок, что и причины обращения в карточке. Формат и методы — таксономия платформы.',
      'Support themes — same wording dictionary as reasons for referral in the profile. Format and methods — platform taxonomy.',
    ],
    themesTitle: ['Темы сопровождения', 'Support themes'],
    themesHint: [
      'Что берёте в работу на этом приёме (можно несколько). Те же пункты, что в карточке.',
      'What you are working on during this session (can select multiple). Same items as in the profile.',
    ],
    methodsHint: ['method_tag: через какую оптику работали (КПТ, ННО…).', 'method_tag: what lens you worked through (CBT, NVC...).'],
  },
  group: {
    intro: [
      'Тематический фокус цикла групповой работы — те же формулировки, что в консультациях.',
      'Thematic focus of the group work cycle — same wording as in consultations.',
    ],
    themesTitle: ['Темы работы', 'Themes of work'],
    themesHint: ['С какими темами связан этот план занятий.', 'What themes this lesson plan is related to.'],
    methodsHint: null,
  },
  ipr: {
    intro: [
      'Тематика и методы плана ИПР — единый справочник для отчётности и контекста ИИ.',
      'Themes and methods of the IRP plan — unified dictionary for reporting and AI context.',
    ],
    themesTitle: ['Темы маршрута', 'Route themes'],
    themesHint: ['Основные темы плана.', 'Main themes of the plan.'],
    methodsHint: ['method_tag, заложенные в план.', 'method_tag included in the plan.'],
  },
  themes_only: {
    intro: ['Только тематический фокус работы.', 'Only the thematic focus of the work.'],
    themesTitle: ['Темы работы', 'Themes of work'],
    themesHint: ['Выберите темы для работы.', 'Select themes for work.'],
    methodsHint: null,
  },
  formats_methods: {
    intro: ['Форматы и методы работы без привязки к конкретным темам.', 'Formats and methods of work without linking to specific themes.'],
    themesTitle: ['Форматы', 'Formats'],
    themesHint: ['Форматы взаимодействия.', 'Interaction formats.'],
    methodsHint: ['Методы работы.', 'Methods of work.'],
  },
});
