// The English question bank of the academy's checkpoints: the first two
// questions of module 1.
export const academyQuestionsEn = Object.freeze([
  Object.freeze({
    id: 'm1_q1',
    moduleId: 1,
    question: 'Health is the absence of disease. Choose which type of diseases this statement characterizes to a greater extent.',
    options: Object.freeze(['Infectious', 'Chronic']),
    correctIndex: 0,
    explanation:
      'Yes, that is exactly so, according to the first half of the WHO definition of health, which stems from the biomedical understanding of health and disease.',
  }),
  Object.freeze({
    id: 'm1_q2',
    moduleId: 1,
    question:
      'The target group of which tier of the chronic disease prevention model is vulnerable groups or individuals with not just a high level of stress, but specific signs of a particular behavioral disorder?',
    options: Object.freeze(['Universal', 'Selective', 'Indicated']),
    correctIndex: 2,
    explanation:
      'Indicated prevention targets vulnerable groups or individuals who already show specific signs of a particular disorder that do not yet meet its diagnostic criteria. Selective prevention works with higher-risk groups without such signs; universal prevention addresses everyone.',
  }),
]);
