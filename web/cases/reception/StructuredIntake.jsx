// The structured card of a commercial centre: who contacted, the subject of
// the consultation, the two notes blocks the AI structures, and the reasons
// for referral with their AI suggestion.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { CONCERN_KINDS, INITIATIVE_KINDS, INTAKE_FIELD_LABELS, REQUESTER_KINDS, subjectGenderOptions, subjectGenderValue } from './intakeDraft.js';
import { CatalogPicker } from './pickers/CatalogPickers.jsx';
import { emptyTagList } from '../../common/cases/taxonomy/sessionTags.js';
import { ParticipantMarkerField, PresetChoiceField } from './IntakeFields.jsx';
import NotesBlock from './NotesBlock.jsx';

export const HEAD_NOTE = uiText(
  'На этой вкладке фиксируются только причины обращения — с чем пришёл клиент. Проблемы, которые психолог выбрал для работы, отмечаются на вкладках приёмов.',
  'This tab records only the reasons for referral — what the client came with. The problems the psychologist chose to address are recorded in the visit tabs.',
);

export default function StructuredIntake({ caseId, commercial, draft, edit, locks, busy, banner, aiNotice, onStructure, onSuggestReasons }) {
  return (
    <div className="intake-structured">
      {banner}
      {aiNotice ? <p className="ok">{aiNotice}</p> : null}
      <ParticipantMarkerField
        caseId={caseId}
        commercial={commercial}
        label={INTAKE_FIELD_LABELS.contactedBy}
        hint={uiText('Роль и маркер участника: клиент, партнёр, родитель…', 'Role and participant marker: client, partner, parent...')}
        options={REQUESTER_KINDS}
        value={draft.contactedBy}
        onChange={(v) => edit('contactedBy', v)}
        disabled={locks.controls}
      />
      <fieldset className="intake-subject">
        <legend>{uiText('Объект консультирования', 'Subject of Consultation')}</legend>
        <p className="muted tiny">
          {uiText(
            'Объект карточки — тот, кто пришёл на приём: если родитель пришёл по поводу подростка, объект — родитель, пол и возраст — родителя. Когда позже придёт подросток или партнёр, заводится отдельная карточка, а участники объединяются в одном деле.',
            'The subject of the card is the person who came to the visit: if a parent came about a teenager, the subject is still the parent, and gender and age are the parent’s. When the teenager or a partner comes later, a separate card is started and the participants are joined in one case.',
          )}
        </p>
        <label className="field">
          <span>{INTAKE_FIELD_LABELS.concernSubjectGender}</span>
          <select
            value={subjectGenderValue(draft.concernSubjectGender)}
            disabled={locks.controls}
            onChange={(e) => edit('concernSubjectGender', e.target.value)}
          >
            {subjectGenderOptions().map((o) => (
              <option key={o.id} value={o.id}>
                {o.label}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>{INTAKE_FIELD_LABELS.concernSubjectAge}</span>
          <input
            type="number"
            min={0}
            max={120}
            step={1}
            value={draft.concernSubjectAge}
            placeholder={uiText('Например: 42', 'e.g. 42')}
            disabled={locks.controls}
            onChange={(e) => edit('concernSubjectAge', e.target.value)}
          />
        </label>
      </fieldset>
      <ParticipantMarkerField
        caseId={caseId}
        commercial={commercial}
        label={INTAKE_FIELD_LABELS.concernFor}
        hint={uiText(
          'Если запрос не о самом заявителе — фокусный участник (ребёнок, партнёр…).',
          'If request is not about the applicant — focus participant (child, partner...).',
        )}
        options={CONCERN_KINDS}
        value={draft.concernFor}
        onChange={(v) => edit('concernFor', v)}
        disabled={locks.controls}
      />
      <PresetChoiceField
        label={INTAKE_FIELD_LABELS.initiative}
        hint={uiText('Сам клиент, родственник, организация, направление…', 'Client themselves, relative, organization, referral...')}
        options={INITIATIVE_KINDS}
        value={draft.initiative}
        onChange={(v) => edit('initiative', v)}
        customPlaceholder={uiText('Свой вариант инициативы…', 'Custom initiative options...')}
        disabled={locks.controls}
      />
      <NotesBlock
        full
        label={INTAKE_FIELD_LABELS.primaryDescription}
        hint={HEAD_NOTE}
        notesKey="primaryDescription_notes"
        resultKey="primaryDescription"
        draft={draft}
        edit={edit}
        busy={busy.primaryDescription === true}
        saving={locks.controls}
        locked={locks.fields}
        onGenerate={() => onStructure('primaryDescription')}
      />
      <NotesBlock
        label={uiText('Риски / красные флаги', 'Risks / Red Flags')}
        hint={uiText(
          'Угроза жизни, селфхарм, насилие, ПАВ, проблемы с законом, опека.',
          'Life threat, self-harm, violence, substance abuse, law issues, guardianship.',
        )}
        notesKey="riskNotes_notes"
        resultKey="riskNotes"
        draft={draft}
        edit={edit}
        busy={busy.riskNotes === true}
        saving={locks.controls}
        locked={locks.fields}
        onGenerate={() => onStructure('riskNotes')}
      />
      <div className="intake-reasons">
        <p className="muted">
          {uiText(
            'Причины обращения — с чем пришли. Проблемы для работы выбираются на вкладках приёмов.',
            'Reasons for referral — what they came with. Problems to work on are selected in the visit tabs.',
          )}
        </p>
        <CatalogPicker
          profile="themes_only"
          commercial={commercial}
          hideFormatsAndMethods
          value={{ themes: draft.problemThemes ?? emptyTagList(), formats: emptyTagList(), methods: emptyTagList(), techniques: emptyTagList() }}
          onChange={(tags) => edit('problemThemes', tags.themes)}
          disabled={locks.controls}
          aiAction={
            <button
              type="button"
              className="secondary"
              disabled={locks.controls || busy.reasons === true || (draft.primaryDescription.trim() === '' && draft.riskNotes.trim() === '')}
              onClick={onSuggestReasons}
            >
              {busy.reasons === true ? uiText('ИИ подбирает…', 'AI picking…') : uiText('Подставить причины (ИИ)', 'Suggest reasons (AI)')}
            </button>
          }
        />
      </div>
    </div>
  );
}
