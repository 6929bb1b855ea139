// The registry's list of people, drawn as it is seen (only the rows in view),
// each row a button that opens the person's card.
import React, { memo } from 'react';
import { VirtualList } from '../../common/VirtualRows.jsx';

// One row of the list, drawn again only when what it shows changes: a reload
// that brings the same person back leaves the row as it is.
const RegistryRow = memo(function RegistryRow({ id, name, detail, onOpen }) {
  return (
    <button type="button" className="registry-row" onClick={() => onOpen(id)}>
      {name}
      {detail ? <span className="muted small registry-row-detail"> · {detail}</span> : null}
    </button>
  );
});

export const rowName = (s) => s.profile.full_name || s.situation_title;
const subjectId = (s) => s.case_id;

// The list, drawn as it is seen and again only when its rows, their details
// or the handler change: a notice or a button's state draws the screen again
// without going through ten thousand rows.
const RegistryRows = memo(function RegistryRows({ rows, namesakes, onOpen, label }) {
  return (
    <VirtualList
      className="registry-rows"
      label={label}
      rows={rows}
      rowKey={subjectId}
      estimateSize={40}
      gap={6}
      renderRow={(s) => <RegistryRow id={s.case_id} name={rowName(s)} detail={namesakes.get(s.case_id)} onOpen={onOpen} />}
    />
  );
});

export default RegistryRows;
