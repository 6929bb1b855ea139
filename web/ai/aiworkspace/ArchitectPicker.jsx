// The architect's document choice: a category, then plan or report, then the
// chosen kind with the button that starts over.
import React from 'react';
import { documentKindLabel } from '../../common/documentKinds.js';
import { uiText } from '../../common/edition.js';
import { DOCUMENT_CATEGORIES, DOCUMENT_STAGES } from '../../common/ai/protocols.js';
import Chips from './Chips.jsx';
import { stageQuestion } from './workspaceTexts.js';

export default function ArchitectPicker({ lock, category, stage, documentKind, onCategory, onStage, onOtherCategory, onReset }) {
  return (
    <div className="ai-architect-picker">
      {!category ? (
        <>
          <span className="muted">{uiText('Категория документа', 'Document category')}</span>
          <Chips label={uiText('Категория документа', 'Document category')} items={DOCUMENT_CATEGORIES} selected={null} onChoose={onCategory} />
        </>
      ) : !stage ? (
        <>
          <span>{stageQuestion(lock, category)}</span>
          <Chips label={uiText('Формат документа', 'Document format')} items={DOCUMENT_STAGES} selected={null} onChoose={onStage} />
          {!lock ? (
            <button type="button" className="linkish" onClick={onOtherCategory}>
              {'← '}
              {uiText('Другая категория', 'Another category')}
            </button>
          ) : null}
        </>
      ) : (
        <div className="ai-row">
          <strong>{documentKindLabel(documentKind)}</strong>
          <button type="button" className="secondary" onClick={onReset}>
            {uiText('Сменить тип документа', 'Change document type')}
          </button>
        </div>
      )}
    </div>
  );
}
