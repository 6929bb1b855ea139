// The whole workplace of an educator installation: the AI workspace in its
// educator form under a daily allowance that the service keeps.
import React, { useState } from 'react';
import { invoke } from '../../common/invoke.js';
import { LoadingCard } from '../../common/fields.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import LazyAiWorkspace from '../LazyAiWorkspace.jsx';
import { educatorIdsKey, loadEducatorIds, noticeAfterError } from './educatorLogic.js';

const NO_IDS = Object.freeze({});

export default function EducatorFreeMode() {
  const ids = useCommand(educatorIdsKey(), () => loadEducatorIds(invoke), { initialData: NO_IDS }).data;
  const [notice, setNotice] = useState(null);

  return (
    <section className="card workspace-panel educator-free-mode">
      <h2>Педагог — бесплатный режим</h2>
      <p className="muted">
        ИИ-консультант для профилактики и разбора ситуаций, плюс конструктор <strong>профилактических</strong> групповых занятий (не план урока по предмету) с
        экспортом в Word (.docx). До 20 запросов в сутки на установку — чтобы сервис оставался бесплатным для школ. Реестра с именами учеников нет — для
        профессионального контура обратитесь к школьному психологу.
      </p>
      {notice ? <p className="error">{notice}</p> : null}
      {/* Shown once the ids are read (or their read failed): a request sent before would go without them. */}
      {ids === NO_IDS ? (
        <LoadingCard text="Загрузка модуля…" />
      ) : (
        <LazyAiWorkspace
          documentContext=""
          enabled
          educatorLite
          installId={ids.installId}
          terminalUserId={ids.terminalUserId}
          onAiError={(message) => setNotice((current) => noticeAfterError(current, message))}
        />
      )}
    </section>
  );
}
