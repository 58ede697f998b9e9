// Renders per second of response.hbs with the npm handlebars package, on one thread, with helpers
// that do what the mock template's helpers do. Prints "RATE_COMPILED RATE_PARSED BYTES":
// renders of a template compiled once, and renders that parse the template every time, each
// after a warm-up of a quarter of the time (the JIT done), as the renderer's own measurement.
// With "compiled-last", the compiled-once renders are measured second, so that they run next to
// a measurement of the renderer that follows.
//   node handlebars_bench.js HANDLEBARS_DIR TEMPLATE CONTEXT SECONDS [compiled-last]
'use strict';
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const [handlebarsDir, templatePath, contextPath, secondsText, order] = process.argv.slice(2);
const Handlebars = require(path.join(handlebarsDir, 'node_modules', 'handlebars'));
const source = fs.readFileSync(templatePath, 'utf8');
const context = JSON.parse(fs.readFileSync(contextPath, 'utf8'));
const seconds = Number(secondsText);

const givenNames = ['Ana', 'Bruno', 'Carla', 'Daniel', 'João', 'Lucas', 'Alice', 'Oliver'];
const surnames = ['Silva', 'Santos', 'Oliveira', 'Smith', 'Johnson', 'Brown'];
const cities = ['São Paulo', 'Recife', 'Lisbon', 'Tokyo', 'Austin'];
const pick = (list) => list[Math.floor(Math.random() * list.length)];
const slug = (name) => name.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');
const fakers = {
  fullName: () => `${pick(givenNames)} ${pick(surnames)}`,
  email: () => `${slug(pick(givenNames))}.${slug(pick(surnames))}${1 + Math.floor(Math.random() * 99)}@example.com`,
  city: () => pick(cities),
};

const hb = Handlebars.create();
hb.registerHelper('uuid', () => crypto.randomUUID());
hb.registerHelper('now', () => new Date().toISOString());
hb.registerHelper('upper', (v) => String(v ?? '').toUpperCase());
hb.registerHelper('lower', (v) => String(v ?? '').toLowerCase());
hb.registerHelper('default', (v, d) => (v ? v : d));
hb.registerHelper('length', (v) => (Array.isArray(v) ? v.length : String(v ?? '').length));
hb.registerHelper('add', (a, b) => Number(a) + Number(b));
hb.registerHelper('faker', (kind) => (fakers[kind] ? fakers[kind]() : ''));

function measure(render) {
  run(render, seconds / 4);
  return run(render, seconds);
}

function run(render, span) {
  let renders = 0;
  let bytes = 0;
  const start = process.hrtime.bigint();
  const elapsed = () => Number(process.hrtime.bigint() - start) / 1e9;
  while (elapsed() < span) {
    for (let i = 0; i < 100; i++) {
      bytes += render().length;
      renders++;
    }
  }
  return { rate: renders / elapsed(), bytes: Math.round(bytes / renders) };
}

const options = { noEscape: true };
const compiled = hb.compile(source, options);
const measureOnce = () => measure(() => compiled(context));
const measureEvery = () => measure(() => hb.compile(source, options)(context));
let once;
let every;
if (order === 'compiled-last') {
  every = measureEvery();
  once = measureOnce();
} else {
  once = measureOnce();
  every = measureEvery();
}
console.log(`${Math.round(once.rate)} ${Math.round(every.rate)} ${once.bytes}`);
