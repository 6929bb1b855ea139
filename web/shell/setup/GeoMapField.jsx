// The map on which the installation's settlement is picked: drag the map
// under the crosshair and press "Указать здесь", or search by name.
import React, { useEffect, useRef, useState } from 'react';
import { editionProfile } from '../../common/edition.js';
import { hosts } from '../../common/hosts.js';
import { countryCenter, reverseGeocode, searchSettlements } from './geocoders.js';
import { MAP_ZOOM, MIN_QUERY, NOT_FOUND, geocoderFailureText, locationSummary, yandexMapsLink } from './mapField.js';

export default function GeoMapField({ country, settlement, region, municipality, onChange, disabled, purposeNote }) {
  const canvas = useRef(null);
  const map = useRef(null);
  const [query, setQuery] = useState('');
  const [hits, setHits] = useState([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState(null);

  // The map library is evaluated only once a map is shown; the map is made
  // when it is there and remade for another country.
  const [leaflet, setLeaflet] = useState(null);
  useEffect(() => {
    import('leaflet').then(({ default: L }) => setLeaflet(() => L));
  }, []);
  useEffect(() => {
    if (!leaflet) return undefined;
    const { lat, lng } = countryCenter(country);
    const m = leaflet.map(canvas.current, { zoomControl: true, scrollWheelZoom: true }).setView([lat, lng], MAP_ZOOM);
    m.attributionControl.setPrefix('');
    leaflet
      .tileLayer(hosts.tileUrlTemplate, {
        maxZoom: 18,
        attribution: `© <a href="${hosts.osmCopyrightUrl}" rel="noopener noreferrer">OpenStreetMap</a>`,
      })
      .addTo(m);
    map.current = m;
    return () => {
      m.remove();
      map.current = null;
    };
  }, [leaflet, country]);

  function apply(location, fly) {
    onChange(location);
    setError(null);
    const m = map.current;
    if (m && typeof location.lat === 'number' && typeof location.lng === 'number') {
      const zoom = Math.max(m.getZoom(), MAP_ZOOM);
      if (fly) m.flyTo([location.lat, location.lng], zoom, { duration: 0.6 });
      else m.setView([location.lat, location.lng], zoom);
    }
  }

  async function pickHere() {
    const m = map.current;
    if (!m || disabled) return;
    setBusy(true);
    setError(null);
    const centre = m.getCenter();
    try {
      const location = await reverseGeocode(centre.lat, centre.lng);
      apply(location, false);
      setHits([]);
      setQuery('');
    } catch (e) {
      setError(geocoderFailureText(e));
    } finally {
      setBusy(false);
    }
  }

  async function search() {
    if (disabled || query.trim().length < MIN_QUERY) return;
    setBusy(true);
    setError(null);
    try {
      const found = await searchSettlements(query, country);
      setHits(found);
      if (found.length === 0) setError(NOT_FOUND);
    } catch (e) {
      setError(geocoderFailureText(e));
    } finally {
      setBusy(false);
    }
  }

  function choose(hit) {
    apply(hit.location, true);
    setHits([]);
    setQuery(hit.label);
  }

  const summary = locationSummary(settlement, region, municipality);
  const locked = disabled || busy;
  return (
    <div className="geo-map-field">
      {purposeNote ? <p className="geo-map-purpose muted">{purposeNote}</p> : null}
      <div className="geo-map-header">
        <span className="geo-map-title">Местоположение на карте</span>
        <span className="geo-map-hint muted">
          Переместите карту так, чтобы перекрестие было над вашим населённым пунктом, и нажмите «Указать здесь». Достаточно уровня города / посёлка.
        </span>
      </div>
      <div className="geo-map-search">
        <input
          type="search"
          value={query}
          placeholder="Быстрый поиск: Одинцово, Казань…"
          aria-label="Поиск населённого пункта"
          disabled={locked}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              search();
            }
          }}
        />
        <button type="button" className="secondary" disabled={locked || query.trim().length < MIN_QUERY} onClick={search}>
          Найти
        </button>
      </div>
      {hits.length > 0 ? (
        <div className="geo-map-hits" role="listbox" aria-label="Результаты поиска">
          {hits.map((hit, i) => (
            <button key={`${hit.label}-${i}`} type="button" disabled={locked} onClick={() => choose(hit)}>
              {hit.label}
            </button>
          ))}
        </div>
      ) : null}
      {summary !== '' ? (
        <p className="geo-map-selected">
          Выбрано: <strong>{summary}</strong>
        </p>
      ) : (
        <p className="muted tiny">Населённый пункт ещё не выбран.</p>
      )}
      {error ? <p className="error tiny">{error}</p> : null}
      <div className="geo-map-shell">
        <div ref={canvas} className="geo-map-canvas" aria-label="Интерактивная карта" />
        <div className="geo-map-crosshair" aria-hidden="true" />
      </div>
      <div className="geo-map-actions">
        <button type="button" className="primary" disabled={locked} onClick={pickHere}>
          {busy ? 'Определяем…' : 'Указать здесь'}
        </button>
        {editionProfile().map_provider === 'yandex' && String(settlement ?? '') !== '' ? (
          <a className="geo-map-link" href={yandexMapsLink(settlement)} target="_blank" rel="noreferrer">
            Сверить в Яндекс.Картах
          </a>
        ) : null}
      </div>
    </div>
  );
}
