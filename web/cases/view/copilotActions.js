// The case copilot's own actions, offered next to its standard ones.
import { uiText } from '../../common/edition.js';

export const caseCopilotActions = () => [
  {
    id: 'quick_synth',
    label: uiText('🔍 Быстрый синтез ИИ', '🔍 Quick AI Synthesis'),
    hint: uiText('Профессиональный психологический синтез ситуации', 'Professional psychological synthesis of the situation'),
    prompt:
      'Сделай профессиональный психологический синтез ситуации на основе всех имеющихся следов (консультации, ИПР, экспертизы). Выдели 5-7 приоритетных направлений работы и конкретных шагов.',
  },
  {
    id: 'role_analysis',
    label: uiText('⚠️ Анализ ролей и рисков', '⚠️ Analysis of Roles & Risks'),
    hint: uiText('Глубокий клинический анализ ролей и скрытых рисков', 'Deep clinical analysis of roles and hidden risks'),
    prompt:
      'Проведи глубокий клинический анализ ролей участников ситуации (жертва, агрессор, преследователь, защитник, наблюдатели) и выяви потенциальные скрытые риски (деструктивное поведение, социальные риски, психологическое неблагополучие).',
  },
];
