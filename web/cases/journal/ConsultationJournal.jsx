// The "Консультации" section: the client list with the registry person
// picker and the quick start of a pseudonym, or the case view of the
// workspace's active case.
import React, { useEffect, useMemo, useState } from 'react';
import { uiText } from '../../common/edition.js';
import { ErrorLine, useBusyAction } from '../../common/fields.jsx';
import { errorText } from '../../common/invoke.js';
import ListPager from './ListPager.jsx';
import ListSortControl from '../../common/ListSortControl.jsx';
import { useCommandList } from '../../common/useCommand.jsx';
import { listParticipantCards } from '../../common/cases/caseRecords.js';
import { INITIAL_CLIENT_SORT, clientPage, quickStartRefusal, visibleClients } from './journal.js';
import { listSortOptions } from '../../common/cases/model/listSort.js';
import { isRegistryEnabled } from '../../common/cases/model/registry.js';
import { isCommercial } from '../../common/cases/model/roles.js';
import RegistryPersonPicker from '../../common/cases/pickers/RegistryPersonPicker.jsx';
import { namesakeDetails, pickerSubjects } from '../../common/cases/pickers/registryPicker.js';
import ConsultationCaseView from './ConsultationCaseView.jsx';
import { createConsultationCase } from './consultationCases.js';
import './journal.css';
import { participantCardsKey } from '../../common/cases/api.js';

// The client list, read while no case is open: on arrival and on each return
// from a case.
function useClientList(active) {
  const list = useCommandList(participantCardsKey(), () => listParticipantCards(), { enabled: !active, initialData: null });
  const loaded = list.data !== null || list.error !== null;
  return { cards: list.items, loading: list.isLoading, loaded, error: list.error, reload: list.reload };
}

export default function ConsultationJournal({ cfg, activeCaseId, onCaseSelect, onRegistrySubjectSelect, onOpenCaseWorkspace, onOpenRegistry }) {
  const commercial = isCommercial(cfg);
  const registryOn = isRegistryEnabled(cfg);
  const list = useClientList(Boolean(activeCaseId));
  const [name, setName] = useState('');
  const [ack, setAck] = useState(false);
  const [pseudonymsOnly, setPseudonymsOnly] = useState(false);
  const [order, setOrder] = useState(INITIAL_CLIENT_SORT);
  const [page, setPage] = useState(0);
  const [startError, setStartError] = useState(null);

  const filterLite = registryOn && pseudonymsOnly;
  const entries = useMemo(() => visibleClients(list.cards, { pseudonymsOnly: filterLite, order }), [list.cards, filterLite, order]);
  const subjects = useMemo(() => pickerSubjects(list.cards), [list.cards]);
  // Namesakes show their class (school-type) and age beside the name.
  const namesakes = useMemo(
    () => namesakeDetails(list.cards, { idOf: (c) => c.case_id, nameOf: (c) => c.title, profileOf: (c) => c.profile, showGradeClass: !commercial }),
    [list.cards, commercial],
  );
  useEffect(() => setPage(0), [pseudonymsOnly, order, entries.length]);

  const open = (card) => {
    onRegistrySubjectSelect?.(card.kind === 'registry' ? card.case_id : null);
    onCaseSelect?.(card.case_id);
  };

  const [start, starting] = useBusyAction(async () => {
    setStartError(null);
    try {
      const caseId = await createConsultationCase({ title: name, commercial });
      setName('');
      await list.reload();
      onRegistrySubjectSelect?.(null);
      onCaseSelect?.(caseId);
    } catch (err) {
      setStartError(errorText(err));
    }
  });

  // Also reached by Enter in the name field: the start button is disabled
  // while a start is refused, and a disabled button would swallow the key.
  const submit = (e) => {
    e.preventDefault();
    if (starting) return;
    const refusal = quickStartRefusal({ name, registryOn, acknowledged: ack });
    if (refusal !== null) {
      setStartError(refusal);
      return;
    }
    start();
  };

  if (activeCaseId) {
    return (
      <ConsultationCaseView
        key={activeCaseId}
        cfg={cfg}
        caseId={activeCaseId}
        onBack={() => {
          onRegistrySubjectSelect?.(null);
          onCaseSelect?.(null);
        }}
      />
    );
  }

  const shown = clientPage(entries, page);
  return (
    <div className="consultation-journal workspace-panel">
      <section className="card">
        <h2>{uiText('Консультации', 'Consultations')}</h2>
        <p className="subtitle">
          {registryOn
            ? uiText(
                'Клиенты из реестра и с псевдонимами — в одном списке. Отдельный архив пока не нужен: достаточно сортировки и постраничного просмотра.',
                'Registry clients and pseudonyms in one list. A separate archive is not needed yet: sorting and paging are sufficient.',
              )
            : uiText(
                'Псевдонимы вместо полных персональных данных — короткая метка на каждого сопровождаемого.',
                'Pseudonyms instead of full personal data — a short label for each person.',
              )}
        </p>
      </section>
      <section className="card consultation-clients">
        <h3>{uiText('Кому ведёте консультацию', 'Who is the consultation for')}</h3>
        {registryOn ? (
          subjects.length > 0 ? (
            <RegistryPersonPicker
              subjects={subjects}
              selectedCaseId={null}
              onSelect={(s) => s && open({ case_id: s.case_id, kind: 'registry' })}
              label={uiText('ФИО из реестра', 'Full Name from registry')}
              hint={uiText('Начните вводить фамилию — подставится человек из реестра.', 'Start typing a name — a person from the registry will be suggested.')}
              showGradeClass={!commercial}
            />
          ) : list.loaded ? (
            <p className="muted">
              {uiText('Реестр пуст.', 'Registry is empty.')}{' '}
              <button type="button" className="link-button" onClick={() => onOpenRegistry?.()}>
                {uiText('Добавить человека', 'Add person')}
              </button>
            </p>
          ) : null
        ) : (
          <label className="check-row">
            <input type="checkbox" checked={ack} onChange={(e) => setAck(e.target.checked)} />
            <span>
              {uiText(
                'Понимаю: не ввожу полные персональные данные — только псевдоним или метку.',
                'I understand: I do not enter full personal data — only a pseudonym or a label.',
              )}
            </span>
          </label>
        )}
        <form className="consultation-quick-start" onSubmit={submit}>
          <label className="field">
            <span>{uiText('Новый псевдоним', 'New Pseudonym')}</span>
            <input
              type="text"
              value={name}
              disabled={starting}
              placeholder={commercial ? uiText('Первичная консультация, март', 'Initial consultation, March') : uiText('7А, тревожность', '7A, anxiety')}
              onChange={(e) => setName(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter' && !e.nativeEvent.isComposing) submit(e);
              }}
            />
          </label>
          <button type="submit" className="primary" disabled={starting || name.trim() === '' || (!registryOn && !ack)}>
            {starting ? '…' : uiText('Начать визит', 'Start visit')}
          </button>
        </form>
        {registryOn ? (
          <p className="muted small">
            {uiText(
              'Короткая метка вместо ФИО — для визитов без полных персональных данных в реестре.',
              'Short label instead of full name — for visits without complete personal data in the registry.',
            )}
          </p>
        ) : null}
        <ErrorLine message={startError} />
        {list.loading ? <p className="muted">{uiText('Загружаем список…', 'Loading list…')}</p> : null}
        <ErrorLine message={list.error} />
        {list.loaded && list.cards.length > 0 ? (
          <>
            {registryOn ? (
              <label className="check-row">
                <input type="checkbox" checked={pseudonymsOnly} onChange={(e) => setPseudonymsOnly(e.target.checked)} />
                <span>{uiText('Только псевдонимы (условные обозначения)', 'Only pseudonyms (symbols)')}</span>
              </label>
            ) : null}
            <ListSortControl options={listSortOptions()} value={order} onChange={setOrder} />
            <ul className="case-rows consultation-client-rows">
              {shown.rows.map((c) => (
                <li key={c.case_id}>
                  <button type="button" className="case-row" onClick={() => open(c)}>
                    {c.title}
                    {namesakes.has(c.case_id) ? <span className="muted small case-row-detail"> · {namesakes.get(c.case_id)}</span> : null}
                  </button>
                </li>
              ))}
            </ul>
            <ListPager page={shown.page} pageCount={shown.pageCount} total={entries.length} onPageChange={setPage} />
          </>
        ) : null}
        {list.loaded && !list.loading && list.cards.length === 0 && !list.error ? (
          <p className="muted">{uiText('Пока нет клиентов в списке консультаций.', 'No clients in the consultation list yet.')}</p>
        ) : null}
        <p className="muted small">
          {uiText('Несколько участников — ', 'Multiple participants — ')}
          <button type="button" className="link-button" onClick={() => onOpenCaseWorkspace?.()}>
            {uiText('«Кейсы»', '"Cases"')}
          </button>
          .
        </p>
      </section>
    </div>
  );
}
