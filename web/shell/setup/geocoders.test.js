import { describe, expect, it } from 'vitest';
import { countryCenter, defaultLocation, nominatimToLocation, photonToHits, reverseGeocode, searchSettlements } from './geocoders.js';

function fakeFetch(answer, { status = 200 } = {}) {
  const calls = [];
  const f = async (url, init) => {
    calls.push({ url: new URL(url), init });
    if (answer instanceof Error) throw answer;
    return { ok: status >= 200 && status < 300, status, json: async () => answer };
  };
  f.calls = calls;
  return f;
}

const never = () => new Promise(() => {});

describe('reverse geocoding', () => {
  it('asks Nominatim with the fixed query and maps the answer', async () => {
    const f = fakeFetch({
      lat: '55.7',
      lon: '37.6',
      address: { city: 'Москва', state: 'Москва', country_code: 'ru' },
    });
    const location = await reverseGeocode(55.7558, 37.6173, { fetchImpl: f });
    expect(location).toEqual({ settlement: 'Москва', region: 'Москва', municipality: 'Москва', country: 'RU', lat: 55.7, lng: 37.6 });
    const { url, init } = f.calls[0];
    expect(url.pathname).toBe('/reverse');
    expect([...url.searchParams]).toEqual([
      ['format', 'json'],
      ['lat', '55.7558'],
      ['lon', '37.6173'],
      ['zoom', '10'],
      ['addressdetails', '1'],
      ['accept-language', 'ru'],
    ]);
    expect(init.headers).toEqual({ Accept: 'application/json' });
  });

  it.each([
    [{ status: 503 }, {}, 'Геокодер: HTTP 503'],
    [{}, { address: {} }, 'Не удалось определить населённый пункт. Приблизьте карту и попробуйте снова.'],
  ])('rejects %j', async (opts, answer, message) => {
    await expect(reverseGeocode(1, 2, { fetchImpl: fakeFetch(answer, opts) })).rejects.toThrow(message);
  });

  it('gives up after its time limit', async () => {
    await expect(reverseGeocode(1, 2, { fetchImpl: never, timeoutMs: 20 })).rejects.toThrow('timed out after 20 ms');
  });

  it.each([
    [
      { display_name: 'Тихий, Край, Мира', address: {} },
      { settlement: 'Тихий', region: 'Тихий', municipality: 'Тихий' },
    ],
    [
      { address: { town: 'Одинцово', state: 'Московская область', county: 'Одинцовский округ', country_code: 'xx' } },
      { settlement: 'Одинцово', region: 'Московская область', municipality: 'Одинцовский округ', country: 'OTHER' },
    ],
    [
      { address: { village: 'Ясное', region: 'Край' }, lat: '', lon: '12' },
      { settlement: 'Ясное', region: 'Край', municipality: 'Край', lng: 12 },
    ],
  ])('maps %j', (answer, location) => {
    expect(nominatimToLocation(answer)).toEqual(location);
  });
});

describe('settlement search', () => {
  it('makes no request for a short query', async () => {
    const f = fakeFetch({});
    expect(await searchSettlements(' К ', 'RU', { fetchImpl: f })).toEqual([]);
    expect(f.calls).toHaveLength(0);
  });

  it.each([
    ['RU', 'place:city,place:town,place:village'],
    ['OTHER', null],
    ['', null],
  ])('country %s sends osm_tag %s', async (country, tag) => {
    const f = fakeFetch({ features: [] });
    await searchSettlements('  Ка  ', country, { fetchImpl: f });
    const { url } = f.calls[0];
    expect(url.pathname).toBe('/api/');
    expect(url.searchParams.get('q')).toBe('Ка');
    expect(url.searchParams.get('limit')).toBe('6');
    expect(url.searchParams.get('lang')).toBe('ru');
    expect(url.searchParams.get('osm_tag')).toBe(tag);
  });

  it('turns a failure status into no hits', async () => {
    expect(await searchSettlements('Казань', 'RU', { fetchImpl: fakeFetch({}, { status: 500 }) })).toEqual([]);
  });

  it('maps features to hits and drops the nameless', () => {
    const hits = photonToHits({
      features: [
        { properties: { name: 'Казань', state: 'Татарстан', countrycode: 'RU' }, geometry: { coordinates: [49.1, 55.8] } },
        { properties: { city: 'Тбилиси', countrycode: 'GE' }, geometry: { coordinates: [44.8, 41.7] } },
        { properties: {}, geometry: { coordinates: [0, 0] } },
      ],
    });
    expect(hits).toEqual([
      {
        label: 'Казань, Татарстан',
        lat: 55.8,
        lng: 49.1,
        location: { settlement: 'Казань', region: 'Татарстан', municipality: 'Татарстан', lat: 55.8, lng: 49.1, country: 'RU' },
      },
      {
        label: 'Тбилиси, Тбилиси',
        lat: 41.7,
        lng: 44.8,
        location: { settlement: 'Тбилиси', region: 'Тбилиси', municipality: 'Тбилиси', lat: 41.7, lng: 44.8, country: 'GE' },
      },
    ]);
  });
});

describe('default place', () => {
  it.each([
    ['GE', { lat: 41.7151, lng: 44.8271 }],
    ['KZ', { lat: 51.1694, lng: 71.4491 }],
    ['OTHER', { lat: 55.7558, lng: 37.6173 }],
    ['', { lat: 55.7558, lng: 37.6173 }],
  ])('centre of %s', (country, centre) => {
    expect(countryCenter(country)).toEqual(centre);
  });

  it.each([
    ['network failure', { fetchImpl: fakeFetch(new TypeError('Failed to fetch')) }],
    ['silent service', { fetchImpl: never, timeoutMs: 20 }],
  ])('falls back to the capital on %s', async (_, options) => {
    expect(await defaultLocation(options)).toEqual({
      settlement: 'Москва',
      region: 'Москва',
      municipality: 'Москва',
      country: 'RU',
      lat: 55.7558,
      lng: 37.6173,
    });
  });
});
