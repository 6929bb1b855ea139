// The academy's two schema pictures, /img/schema_ru.jpg and
// /img/schema_en.jpg: the biopsychosocial model of the course's first module
// drawn as SVG here and turned into 1200 x 896 JPEG files at build time with
// rsvg-convert (librsvg2-bin) and netpbm's pngtopnm and pnmtojpeg.
import { execFile } from 'node:child_process';

export const SCHEMA_SIZE = Object.freeze({ width: 1200, height: 896 });

export const SCHEMA_TEXTS = Object.freeze({
  ru: {
    title: 'Биопсихосоциальная модель здоровья',
    subtitle: 'Модуль 1. Основы психологии здоровья',
    centre: ['Здоровье и', 'благополучие'],
    circles: [
      ['Биологические', 'факторы', ['наследственность', 'иммунитет', 'стресс-реакция организма']],
      ['Психологические', 'факторы', ['оценка ситуации и совладание', 'убеждения о здоровье', 'поведение и привычки']],
      ['Социальные', 'факторы', ['семья и школа', 'сверстники', 'политика профилактики']],
    ],
  },
  en: {
    title: 'Biopsychosocial model of health',
    subtitle: 'Module 1. Foundations of health psychology',
    centre: ['Health and', 'well-being'],
    circles: [
      ['Biological', 'factors', ['heredity', 'immunity', "the body's stress response"]],
      ['Psychological', 'factors', ['appraisal and coping', 'health beliefs', 'behaviour and habits']],
      ['Social', 'factors', ['family and school', 'peers', 'prevention policy']],
    ],
  },
});

const escapeXml = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/'/g, '&apos;');

const COLOURS = ['#2563eb', '#16a34a', '#ea580c'];
// Centres of the three circles and of their captions (outside the overlap).
const CIRCLES = [
  { cx: 600, cy: 380, tx: 600, ty: 250 },
  { cx: 470, cy: 590, tx: 380, ty: 650 },
  { cx: 730, cy: 590, tx: 820, ty: 650 },
];

export function schemaSvg(lang) {
  const t = SCHEMA_TEXTS[lang];
  const { width, height } = SCHEMA_SIZE;
  const text = (x, y, s, size, extra = '') =>
    `<text x="${x}" y="${y}" font-size="${size}" text-anchor="middle" font-family="DejaVu Sans, sans-serif" ${extra}>${escapeXml(s)}</text>`;
  const parts = [
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">`,
    `<rect width="${width}" height="${height}" fill="#ffffff"/>`,
    text(600, 64, t.title, 40, 'font-weight="bold" fill="#0f172a"'),
    text(600, 104, t.subtitle, 24, 'fill="#475569"'),
  ];
  CIRCLES.forEach((c, i) => {
    parts.push(`<circle cx="${c.cx}" cy="${c.cy}" r="215" fill="${COLOURS[i]}" fill-opacity="0.16" stroke="${COLOURS[i]}" stroke-width="4"/>`);
  });
  CIRCLES.forEach((c, i) => {
    const [name, word, items] = t.circles[i];
    parts.push(text(c.tx, c.ty - 40, name, 28, `font-weight="bold" fill="${COLOURS[i]}"`));
    parts.push(text(c.tx, c.ty - 8, word, 24, `fill="${COLOURS[i]}"`));
    items.forEach((item, k) => parts.push(text(c.tx, c.ty + 26 + k * 28, item, 20, 'fill="#1e293b"')));
  });
  parts.push('<circle cx="600" cy="520" r="96" fill="#ffffff" stroke="#0f172a" stroke-width="3"/>');
  parts.push(text(600, 514, t.centre[0], 22, 'font-weight="bold" fill="#0f172a"'));
  parts.push(text(600, 544, t.centre[1], 22, 'font-weight="bold" fill="#0f172a"'));
  parts.push('</svg>');
  return parts.join('\n');
}

function run(cmd, args, input) {
  return new Promise((resolve, reject) => {
    const child = execFile(cmd, args, { encoding: 'buffer', maxBuffer: 64 << 20 }, (err, stdout) => {
      if (err) reject(new Error(`${cmd} failed: ${err.message} (install librsvg2-bin and netpbm)`, { cause: err }));
      else resolve(stdout);
    });
    child.stdin.end(input);
  });
}

export async function schemaJpeg(lang) {
  const { width, height } = SCHEMA_SIZE;
  const png = await run('rsvg-convert', ['-w', String(width), '-h', String(height), '-f', 'png'], schemaSvg(lang));
  const pnm = await run('pngtopnm', ['-mix', '-background', 'white'], png);
  return run('pnmtojpeg', ['--quality=88', '--optimize'], pnm);
}

export function schemaImagesPlugin() {
  return {
    name: 'kovrel-schema-images',
    apply: 'build',
    async generateBundle() {
      const [ru, en] = await Promise.all([schemaJpeg('ru'), schemaJpeg('en')]);
      this.emitFile({ type: 'asset', fileName: 'img/schema_ru.jpg', source: ru });
      this.emitFile({ type: 'asset', fileName: 'img/schema_en.jpg', source: en });
    },
  };
}
