// The person choice of the IPR screen: the registry picker, and the sorted
// list of registry persons (or the way to the registry when it is empty).
import React from 'react';
import RegistryPersonPicker from '../../common/cases/pickers/RegistryPersonPicker.jsx';
import ListSortControl from '../../common/ListSortControl.jsx';
import { listSortOptions } from '../../common/cases/model/listSort.js';
import { subjectName } from './iprPlans.js';

export default function IprPersonChoice({ subjects, sortedSubjects, commercial, order, onOrder, onRegistrySubjectSelect, onOpenRegistry }) {
  return (
    <section className="card ipr-person">
      <h3>IEP of Accompanied Student</h3>
      <RegistryPersonPicker
        subjects={subjects}
        selectedCaseId={null}
        onSelect={(s) => onRegistrySubjectSelect?.(s?.case_id ?? null)}
        label="Full Name"
        hint="Enter surname and select a student from the registry — their IEP will open below."
        showGradeClass={!commercial}
      />
      {subjects.length === 0 ? (
        <p className="muted">
          Реестр пуст.{' '}
          <button type="button" className="linkish" onClick={onOpenRegistry}>
            Добавить в реестр
          </button>
        </p>
      ) : (
        <>
          <p className="muted">Or choose from the list</p>
          <ListSortControl options={listSortOptions()} value={order} onChange={onOrder} />
          <ul className="case-rows ipr-rows">
            {sortedSubjects.map((s) => (
              <li key={s.case_id}>
                <button type="button" className="case-row" onClick={() => onRegistrySubjectSelect?.(s.case_id)}>
                  {subjectName(s)}
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
