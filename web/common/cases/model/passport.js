// Risk-marker groups with their modality axes, the executor roles and
// organisation scales, and the classification passport built from them.

export const RISK_AXES = Object.freeze([
  Object.freeze({
    key: 'M1_M2_Chemical_Dependencies',
    axes: Object.freeze(['M1_Biology', 'M2_Psychophysiology']),
    markers: Object.freeze(['substance_abuse', 'vaping_nicotine', 'alcoholization', 'pharma_abuse']),
  }),
  Object.freeze({
    key: 'M3_Cognitive_Autoaggression',
    axes: Object.freeze(['M3_Cognition']),
    markers: Object.freeze(['self_harm', 'suicidal_ideation', 'depressive_state', 'value_deformation', 'low_self_esteem']),
  }),
  Object.freeze({
    key: 'M4_Social_Environment',
    axes: Object.freeze(['M4_Social']),
    markers: Object.freeze([
      'family_violence',
      'parent_divorce',
      'destructive_parenting',
      'family_deviations',
      'bullying_victim',
      'bullying_aggressor',
      'criminal_peer_group',
    ]),
  }),
  Object.freeze({
    key: 'M5_Environmental_Risks',
    axes: Object.freeze(['M5_Environment']),
    markers: Object.freeze(['unsanitary_conditions', 'resource_deficit', 'acute_financial_need', 'cyberbullying', 'gadget_addiction', 'ludomania_gambling']),
  }),
]);

export const ALL_RISK_MARKERS = Object.freeze(RISK_AXES.flatMap((g) => g.markers));

export const EXECUTOR_ROLES = Object.freeze(['Психолог', 'Соц_педагог', 'Директор_ОУ', 'Специалист_РОНО', 'Министр']);

export const ORG_SCALES = Object.freeze(['Individual', 'Family', 'Group', 'Community', 'Society']);

export function initialPassportDraft(executorRole = 'Психолог', orgScale = 'Individual') {
  return { checked: {}, executorRole, orgScale, aliases: [] };
}

export function checkedMarkers(checked) {
  const flags = checked ?? {};
  return ALL_RISK_MARKERS.filter((m) => Object.hasOwn(flags, m) && flags[m] === true);
}

export function modalityAxes(checked) {
  const on = new Set(checkedMarkers(checked));
  const axes = [];
  for (const group of RISK_AXES) {
    if (!group.markers.some((m) => on.has(m))) continue;
    for (const axis of group.axes) if (!axes.includes(axis)) axes.push(axis);
  }
  return axes;
}

export function yLevelFor(count) {
  if (count <= 0) return 'Y1_Normal';
  if (count <= 3) return 'Y2_Risk';
  return 'Y3_Problem';
}

// The passport record, keys in the order the back end and stored texts use.
export function buildTaxonomyPassport(draft) {
  const tags = checkedMarkers(draft?.checked);
  return {
    category_key: 'generic_prevention',
    x_stage: 'X2_Diag',
    y_level: yLevelFor(tags.length),
    m_modality: modalityAxes(draft?.checked),
    executor_role: draft?.executorRole ?? 'Психолог',
    org_scale: draft?.orgScale ?? 'Individual',
    topic_tags: tags,
  };
}

// The JSON text sent as taxonomyPassportJson.
export function taxonomyPassportJson(draft) {
  return JSON.stringify(buildTaxonomyPassport(draft));
}
