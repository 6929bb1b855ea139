// The catalogue pickers: a flat checkbox list over one catalogue, the
// problem keys and the intake themes in their groups, and the field that
// edits a whole SessionTags record with them.
import React, { useState } from 'react';
import { uiText } from '../../../common/edition.js';
import {
  sessionFormatIds,
  therapyMethodIds,
  methodLabel,
  problemKeyGroups,
  problemKeyLabel,
  problemKeyMap,
  sessionFormatLabel,
  sessionFormatOptions,
  therapyMethodOptions,
} from '../../../common/cases/taxonomy/catalogues.js';
import { addCustomItem, filterOptions, removeCustomItem, tagListSummary, toggleCatalogItem } from '../../../common/cases/taxonomy/sessionTags.js';
import { CustomItems, GroupedChecklist, PickerHead, PickerSummary, SearchField } from './pickerParts.jsx';
import { TAG_PROFILE_TEXTS } from './pickerTexts.js';
import {
  intakeThemeGroups,
  normalizeThemeSelection,
  themeMatches,
  themeSelectionText,
  themeSelectionValue,
  toggleIntakeTheme,
} from '../taxonomy/themeSelection.js';

const RU_CUSTOM = 'Если нет в списке — опишите свой вариант';

function listOf(value) {
  return {
    catalog: Array.isArray(value?.catalog) ? value.catalog : [],
    custom: Array.isArray(value?.custom) ? value.custom : [],
    ...(Array.isArray(value?.intake_theme_ids) ? { intake_theme_ids: value.intake_theme_ids } : {}),
  };
}

// The own wordings of a flat or problem-key list (Russian in both editions).
function TagListCustom({ list, onChange, placeholder, disabled }) {
  return (
    <CustomItems
      items={list.custom}
      label="Свой вариант"
      buttonLabel="Добавить"
      placeholder={placeholder}
      removeName={(text) => `Удалить «${text}»`}
      disabled={disabled}
      onAdd={(text) => {
        const next = addCustomItem(list, text);
        if (next.custom.length === list.custom.length) return false;
        onChange(next);
        return true;
      }}
      onRemove={(i) => onChange(removeCustomItem(list, i))}
    />
  );
}

export function CatalogCheckboxPicker({
  title,
  hint,
  catalog,
  allowedIds,
  value,
  onChange,
  labelForId,
  customPlaceholder = RU_CUSTOM,
  allowCustom = true,
  disabled,
}) {
  const [query, setQuery] = useState('');
  const list = listOf(value);
  const shown = filterOptions(catalog, query);
  return (
    <div className="catalog-picker">
      <PickerHead title={title} hint={hint} />
      <SearchField label="Поиск" placeholder="Начните вводить название…" value={query} onChange={setQuery} disabled={disabled} />
      {shown.length === 0 ? <p className="muted">По запросу ничего не найдено.</p> : null}
      <div className="picker-options">
        {shown.map((o) => (
          <label key={o.id} className="picker-option">
            <input
              type="checkbox"
              checked={list.catalog.includes(o.id)}
              disabled={disabled}
              onChange={() => onChange(toggleCatalogItem(list, o.id, allowedIds))}
            />{' '}
            {o.label}
          </label>
        ))}
      </div>
      {allowCustom ? <TagListCustom list={list} onChange={onChange} placeholder={customPlaceholder} disabled={disabled} /> : null}
      <PickerSummary label="Выбрано: " text={tagListSummary(list, labelForId)} />
    </div>
  );
}

export function ProblemKeyPicker({ title, hint, commercial, value, onChange, customPlaceholder = RU_CUSTOM, disabled }) {
  const [query, setQuery] = useState('');
  const list = listOf(value);
  const allowed = problemKeyMap(commercial);
  const groups = problemKeyGroups(commercial).map((g) => ({
    id: g.id,
    label: g.label,
    entries: g.keys.map((k) => ({ id: k, label: problemKeyLabel(k) })),
  }));
  const matches = (e, q) => {
    const needle = q.trim().toLowerCase();
    return e.label.toLowerCase().includes(needle) || e.id.toLowerCase().includes(needle);
  };
  return (
    <div className="catalog-picker problem-key-picker">
      <PickerHead title={title} hint={hint} />
      <SearchField label="Поиск" placeholder="Начните вводить название…" value={query} onChange={setQuery} disabled={disabled} />
      <GroupedChecklist
        groups={groups}
        query={query}
        matches={matches}
        isChecked={(id) => list.catalog.includes(id)}
        onToggle={(id) => onChange(toggleCatalogItem(list, id, allowed))}
        noMatch="По запросу ничего не найдено."
        selectedText={(n) => ` · выбрано ${n}`}
        disabled={disabled}
      />
      <TagListCustom list={list} onChange={onChange} placeholder={customPlaceholder} disabled={disabled} />
      <PickerSummary label="Выбрано: " text={tagListSummary(list, problemKeyLabel)} />
    </div>
  );
}

export function IntakeThemePicker({
  title,
  hint,
  commercial,
  value,
  onChange,
  customPlaceholder = uiText('Если темы нет в списке — опишите своими словами', 'If topic is not in the list — describe in your own words'),
  aiAction,
  disabled,
}) {
  const [query, setQuery] = useState('');
  const selection = normalizeThemeSelection(value, commercial);
  const themes = new Map();
  const groups = intakeThemeGroups().map((g) => ({
    id: g.id,
    label: g.label,
    entries: g.themes.map((t) => {
      themes.set(t.id, t);
      return { id: t.id, label: t.label };
    }),
  }));
  const change = (sel) => onChange(themeSelectionValue(sel));
  const customList = { catalog: selection.catalog, custom: selection.custom };
  return (
    <div className="catalog-picker intake-theme-picker">
      <PickerHead title={title} hint={hint} aside={aiAction} />
      <SearchField
        label={uiText('Поиск по формулировке', 'Search by keyword')}
        placeholder={uiText('Например: тревога, развод, подросток…', 'e.g. anxiety, divorce, adolescent...')}
        value={query}
        onChange={setQuery}
        disabled={disabled}
      />
      <GroupedChecklist
        groups={groups}
        query={query}
        matches={(e, q) => themeMatches(themes.get(e.id), q)}
        isChecked={(id) => selection.intake_theme_ids.includes(id)}
        onToggle={(id) => change(toggleIntakeTheme(selection, id, commercial))}
        noMatch={uiText('По запросу ничего не найдено — добавьте свой вариант ниже.', 'No results found — add a custom option below.')}
        selectedText={(n) => uiText(` · выбрано ${n}`, ` · selected ${n}`)}
        disabled={disabled}
      />
      <CustomItems
        items={selection.custom}
        label={uiText('Свой вариант', 'Custom option')}
        buttonLabel={uiText('Добавить', 'Add')}
        placeholder={customPlaceholder}
        removeName={(t) => uiText(`Удалить «${t}»`, `Remove '${t}'`)}
        disabled={disabled}
        onAdd={(text) => {
          const next = addCustomItem(customList, text);
          if (next.custom.length === selection.custom.length) return false;
          change({ ...selection, catalog: next.catalog, custom: next.custom });
          return true;
        }}
        onRemove={(i) => {
          const next = removeCustomItem(customList, i);
          change({ ...selection, catalog: next.catalog, custom: next.custom });
        }}
      />
      <PickerSummary label={uiText('Выбрано: ', 'Selected: ')} text={themeSelectionText(selection)} />
    </div>
  );
}

// The field of a whole SessionTags: themes, then formats and methods.
export function CatalogPicker({ profile, commercial, value, onChange, aiAction, hideThemes = false, hideFormatsAndMethods = false, disabled }) {
  const texts = TAG_PROFILE_TEXTS[profile] ?? TAG_PROFILE_TEXTS.consultation;
  const set = (key) => (list) => onChange({ ...value, [key]: list });
  const themesPlaceholder = uiText('Например: конфликт с учителем', 'For example: conflict with a teacher');
  return (
    <div className="catalog-field">
      <div className="catalog-field-intro">
        <p className="muted">{uiText(...texts.intro)}</p>
        {!commercial ? (aiAction ?? null) : null}
      </div>
      {!hideThemes ? (
        commercial ? (
          <IntakeThemePicker
            title={uiText(...texts.themesTitle)}
            hint={uiText(...texts.themesHint)}
            commercial
            value={value?.themes}
            onChange={set('themes')}
            customPlaceholder={themesPlaceholder}
            aiAction={aiAction}
            disabled={disabled}
          />
        ) : (
          <ProblemKeyPicker
            title={uiText(...texts.themesTitle)}
            hint={uiText(...texts.themesHint)}
            commercial={false}
            value={value?.themes}
            onChange={set('themes')}
            customPlaceholder={themesPlaceholder}
            disabled={disabled}
          />
        )
      ) : null}
      {profile === 'consultation' && !hideFormatsAndMethods ? (
        <CatalogCheckboxPicker
          title={uiText('Формат сессии', 'Session format')}
          hint={uiText(
            'Что делали в кабинете: диагностика, медиация, рабочая сессия…',
            'What was done in the office: diagnostics, mediation, working session...',
          )}
          catalog={sessionFormatOptions()}
          allowedIds={sessionFormatIds()}
          value={value?.formats}
          onChange={set('formats')}
          labelForId={sessionFormatLabel}
          customPlaceholder={uiText('Например: супервизия коллеги', 'For example: peer supervision')}
          disabled={disabled}
        />
      ) : null}
      {profile !== 'group' && !hideFormatsAndMethods ? (
        <CatalogCheckboxPicker
          title={uiText('Терапевтические подходы', 'Therapeutic approaches')}
          hint={texts.methodsHint ? uiText(...texts.methodsHint) : undefined}
          catalog={therapyMethodOptions()}
          allowedIds={therapyMethodIds()}
          value={value?.methods}
          onChange={set('methods')}
          labelForId={methodLabel}
          customPlaceholder={uiText('Например: арт-терапия, метафорические карты', 'For example: art therapy, metaphorical cards')}
          disabled={disabled}
        />
      ) : null}
    </div>
  );
}
