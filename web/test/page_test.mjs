// The page end to end: served on 127.0.0.1 from here, opened in headless Chromium through
// puppeteer-core, driven through its keyboard and its address, read back through window.vexo,
// the canvas and the page's own text.
//     node page_test.mjs BUILD_WEB_DIR
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import puppeteer from "puppeteer-core";

const root = path.resolve(process.argv[2] || "build-web");
const chromium = process.env.VEXO_CHROMIUM || "/usr/bin/chromium";

// Intel HEX text of bytes loaded from an address, 16 bytes a record.
function intelHex(address, bytes) {
  const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, "0");
  let text = "";
  for (let at = 0; at < bytes.length; at += 16) {
    const record = [Math.min(16, bytes.length - at), (address + at) >> 8, (address + at) & 0xff, 0,
                    ...bytes.slice(at, at + 16)];
    const sum = (0x100 - (record.reduce((a, b) => a + b, 0) & 0xff)) & 0xff;
    text += ":" + record.map(b => hex(b, 2)).join("") + hex(sum, 2) + "\n";
  }
  return text + ":00000001FF\n";
}

// A program that keeps the whole LCD changing: each pass fills 144 bytes with a pattern that
// moves on by one and draws them on all six rows of the PC-G850 with the dot-pattern service.
const lcdHeavy = intelHex(0x100, [
  0x3a, 0x26, 0x01, //       start: ld a, (pat)
  0x3c, //                          inc a
  0x32, 0x26, 0x01, //              ld (pat), a
  0x21, 0x27, 0x01, //              ld hl, buf
  0x06, 0x90, //                    ld b, 144
  0x77, //                   fill:  ld (hl), a
  0x23, //                          inc hl
  0xc6, 0x25, //                    add a, 37
  0x10, 0xfa, //                    djnz fill
  0x16, 0x00, //                    ld d, 0
  0x1e, 0x00, //             row:   ld e, 0
  0x06, 0x90, //                    ld b, 144
  0x21, 0x27, 0x01, //              ld hl, buf
  0xcd, 0xd0, 0xbf, //              call 0BFD0h   ; B dot columns from (HL) at column E, row D
  0x14, //                          inc d
  0x7a, //                          ld a, d
  0xfe, 0x06, //                    cp 6
  0x38, 0xf0, //                    jr c, row
  0x18, 0xda, //                    jr start
  0x00, //                   pat:   db 0      ; buf follows
]);

// Files the test serves besides the build: a program that is no Intel HEX, and the one above.
const fixtures = { "/broken.hex": ":10010000ZZ not hex at all\n", "/lcd_heavy.hex": lcdHeavy };
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".hex": "text/plain",
                ".svg": "image/svg+xml" };

const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
  if (name in fixtures) {
    response.writeHead(200, { "Content-Type": "text/plain" });
    response.end(fixtures[name]);
    return;
  }
  const file = path.join(root, name);
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(response);
});
await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ["--no-sandbox", "--disable-gpu"],
});

let passed = 0, failed = 0;

function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log(`ok   ${name}`);
  } else {
    failed++;
    console.log(`FAIL ${name}${detail === undefined ? "" : ": " + detail}`);
  }
}

// Polls the page until what(...args), run there, is truthy, for at most ten seconds; the last
// value either way.
async function until(page, what, ...args) {
  const end = Date.now() + 10000;
  let value;
  while (Date.now() < end) {
    value = await page.evaluate(what, ...args);
    if (value) return value;
    await new Promise(resolve => setTimeout(resolve, 50));
  }
  return value;
}

const lcdText = () => window.vexo.lcdText();
const running = () => window.vexo.running();
const pageMessages = () => document.getElementById("messages").textContent;

// Up and running: the first frames drawn, or stopped at the start-up.
const settled = page => until(page, () => window.vexo.running() || document.getElementById("state").textContent === "stopped");

// Every address the page asked for that was not there, whatever the page.
const missing = [];

async function open(query, context, beforeLoad) {
  const page = await (context || browser).newPage();
  page.on("pageerror", error => console.log(`page error: ${error.message}`));
  page.on("response", response => { if (response.status() === 404) missing.push(response.url()); });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(`${origin}/vexo.html${query}`);
  await settled(page);
  return page;
}

// The page again after a control of its own changed the address.
async function afterRestart(page, action) {
  await Promise.all([page.waitForNavigation(), action()]);
  await settled(page);
}

// The colour of canvas pixel (x, y) as "rrggbb".
async function pixel(page, x, y) {
  return page.evaluate((x, y) => {
    const d = document.getElementById("canvas").getContext("2d").getImageData(x, y, 1, 1).data;
    return [d[0], d[1], d[2]].map(c => c.toString(16).padStart(2, "0")).join("");
  }, x, y);
}

async function test(name, body) {
  try {
    await body();
  } catch (error) {
    check(name, false, error.stack || String(error));
  }
}

// Whether the RAM image in the page's storage holds the greeting's text, wherever its records
// break it.
function ramHoldsGreeting() {
  let text = "";
  try { text = new TextDecoder().decode(FS.readFile("/ram/vexo_ram.hex")); } catch (e) { return false; }
  const memory = new Uint8Array(0x10000);
  for (const line of text.split(/\r?\n/)) {
    if (!line.startsWith(":") || line.slice(7, 9) !== "00") continue;
    const count = parseInt(line.slice(1, 3), 16), address = parseInt(line.slice(3, 7), 16);
    for (let i = 0; i < count; i++) memory[address + i] = parseInt(line.slice(9 + 2 * i, 11 + 2 * i), 16);
  }
  return new TextDecoder().decode(memory.slice(0x100, 0x200)).includes("HELLO FROM VEXO!");
}

const greetingRows = "HELLO FROM VEXO!\n\nPRESS ANY KEY\n";

// A program from the address: its text, its picture, then a key on the page's keyboard ends it
// as a window's run ends, with the RAM image kept in the browser for the next visit.
await test("greeting", async () => {
  const context = await browser.createBrowserContext();
  const page = await open("?program=/examples/greeting.hex&start=100", context);
  const text = await until(page, () => window.vexo.lcdText().startsWith("HELLO"));
  check("greeting: LCD text", text && (await page.evaluate(lcdText)).startsWith(greetingRows),
        JSON.stringify(await page.evaluate(lcdText)));
  // The pixels a window shows in its screenshot of the same run (the PC-G850 at the default
  // zoom and contrast): a dot of the first letter lit and the one beside it dark, the blank rows
  // below, the frame round the LCD, an on-screen key's face and legend.
  const expected = [
    { what: "lit dot of H", x: 56, y: 8, colour: "002211" },
    { what: "dark dot inside H", x: 57, y: 10, colour: "aaddbb" },
    { what: "blank row", x: 300, y: 120, colour: "aaddbb" },
    { what: "frame", x: 5, y: 5, colour: "cceebb" },
    { what: "key face", x: 560, y: 60, colour: "b09030" },
    { what: "key legend", x: 600, y: 20, colour: "ffffff" },
  ];
  for (const e of expected) {
    const got = await pixel(page, e.x, e.y);
    check(`greeting: ${e.what} at ${e.x},${e.y}`, got === e.colour, `${got}, expected ${e.colour}`);
  }
  check("greeting: running before the key", await page.evaluate(running));
  await page.focus("#canvas");
  await page.keyboard.press("Space", { delay: 100 });
  const ended = await until(page, () => !window.vexo.running());
  check("greeting: a key press ends the program", ended);
  check("greeting: the page says the run ended",
        (await page.$eval("#state", e => e.textContent)) === "the run has ended (status 0)",
        await page.$eval("#state", e => e.textContent));
  await page.evaluate(() => window.vexo.saved());
  check("greeting: RAM image written with the program in it", await page.evaluate(ramHoldsGreeting));
  await page.close();
  // A later visit in the same browser finds it in storage.
  const again = await open("?machine=g850", context);
  check("greeting: RAM image kept between visits", await again.evaluate(ramHoldsGreeting));
  await context.close();
});

// The page never reads its canvas back: the LCD-heavy program draws every frame, and the
// picture is put on the canvas from the program's memory without one read of the canvas.
await test("no read-back", async () => {
  const page = await open("?program=/lcd_heavy.hex&start=100", null, () => {
    window.canvasReads = 0;
    const read = CanvasRenderingContext2D.prototype.getImageData;
    CanvasRenderingContext2D.prototype.getImageData = function (...args) {
      window.canvasReads++;
      return read.apply(this, args);
    };
  });
  await page.evaluate(async () => {
    for (let i = 0; i < 30; i++) await new Promise(resolve => requestAnimationFrame(resolve));
  });
  check("no read-back: running", await page.evaluate(running));
  const reads = await page.evaluate(() => window.canvasReads);
  check("no read-back: the canvas is never read", reads === 0, `${reads} reads`);
  // The frame round the LCD drawn, where nothing else is.
  check("no read-back: the picture is there", (await pixel(page, 5, 5)) === "cceebb", await pixel(page, 5, 5));
  await page.close();
});

// A tab closed while the program still runs keeps the RAM image, as a closed window does.
await test("closed tab", async () => {
  const context = await browser.createBrowserContext();
  const page = await open("?program=/examples/greeting.hex&start=100", context);
  await until(page, () => window.vexo.lcdText().startsWith("HELLO"));
  // Long enough for the page's regular copy to storage.
  await new Promise(resolve => setTimeout(resolve, 4000));
  await page.close();
  const again = await open("?machine=g850", context);
  check("closed tab: RAM image kept", await again.evaluate(ramHoldsGreeting));
  await context.close();
});

// The model, the zoom and a key script from the address; then real key presses through the
// page's keyboard, with the same bindings as a window (letters, digits, Chromium's own code for
// ";"), a key from the page's menu, and RETURN ending the run.
await test("echo", async () => {
  const keys = encodeURIComponent("{wait 5}web{wait 5}");
  const page = await open(`?machine=g815&zoom=3&capslock=capslock&program=/examples/echo.hex&start=100&keys=${keys}`);
  // The PC-G815's window at zoom 3 with its on-screen keys.
  const size = await page.$eval("#canvas", c => `${c.width}x${c.height}`);
  check("echo: canvas of the model at the zoom", size === "714x132", size);
  // A machine starting afresh without ROM has caps lock on: the letters come as capitals.
  const scripted = await until(page, () => window.vexo.lcdText().startsWith("WEB"));
  check("echo: key script from the address typed", scripted, JSON.stringify(await page.evaluate(lcdText)));
  await page.focus("#canvas");
  for (const key of ["a", "1", ";", "Comma"]) {
    await page.keyboard.press(key, { delay: 100 }); // held as a person holds a key
    await new Promise(resolve => setTimeout(resolve, 120));
  }
  const typed = await until(page, () => window.vexo.lcdText().startsWith("WEBA1;,"));
  check("echo: page keyboard types on the machine", typed, JSON.stringify(await page.evaluate(lcdText)));
  const paren = await page.$eval("#menu", menu => [...menu.options].find(o => o.textContent === "(").value);
  await page.select("#menu", paren);
  const chosen = await until(page, () => window.vexo.lcdText().startsWith("WEBA1;,("));
  check("echo: the page's menu presses its key", chosen, JSON.stringify(await page.evaluate(lcdText)));
  check("echo: still running", await page.evaluate(running));
  // Bound as the sample file binds it, every press of Caps Lock is one of CAPS, which the echo
  // shows as its mark (the program reads its keys itself, so the caps state stays as it was).
  for (const key of ["CapsLock", "b", "CapsLock", "c"]) {
    await page.keyboard.press(key, { delay: 100 }); // held as a person holds a key
    await new Promise(resolve => setTimeout(resolve, 250));
  }
  const caps = await until(page, () => window.vexo.lcdText().startsWith("WEBA1;,(\u25c0B\u25c0C"));
  check("echo: each press of Caps Lock is one of CAPS", caps, JSON.stringify(await page.evaluate(lcdText)));
  await page.keyboard.press("Enter", { delay: 100 });
  check("echo: RETURN ends the program", await until(page, () => !window.vexo.running()));
  await page.close();
});

// A HEX file from the disk through the page's form, at the start address typed beside it.
await test("upload", async () => {
  const page = await open("");
  const input = await page.$("#hex-file");
  await input.uploadFile(path.join(root, "examples", "greeting.hex"));
  check("upload: the start address is 100 as the page opens", (await page.$eval("#hex-start", e => e.value)) === "100");
  await Promise.all([page.waitForNavigation(), page.click("#hex-run")]);
  const text = await until(page, () => window.vexo.lcdText().startsWith("HELLO"));
  check("upload: the chosen file runs", text, JSON.stringify(await page.evaluate(lcdText)));
  await page.close();
});

// A file dropped on the page runs at the form's start address; what is no file, or too large a
// file, is said and nothing happens.
await test("drop", async () => {
  const page = await open("");
  const drop = (name, text, size) => page.evaluate((name, text, size) => {
    const transfer = new DataTransfer();
    if (name) {
      const file = new File([text], name, { type: "text/plain" });
      if (size) Object.defineProperty(file, "size", { value: size });
      transfer.items.add(file);
    } else {
      transfer.setData("text/plain", text);
    }
    const options = { dataTransfer: transfer, bubbles: true, cancelable: true };
    document.getElementById("canvas").dispatchEvent(new DragEvent("dragover", options));
    return document.body.dispatchEvent(new DragEvent("drop", options));
  }, name, text, size);
  await drop("", "not a file");
  await drop("huge.hex", "x", 2 << 20);
  const refused = await until(page, () => document.getElementById("messages").textContent.includes("huge.hex: larger than 1 MB"));
  check("drop: a file too large is refused and said", refused, JSON.stringify(await page.evaluate(pageMessages)));
  check("drop: the page goes on", await page.evaluate(running) && !(await page.evaluate(() => location.search)));
  const greeting = fs.readFileSync(path.join(root, "examples", "greeting.hex"), "utf8");
  await afterRestart(page, () => drop("greeting.hex", greeting));
  const text = await until(page, () => window.vexo.lcdText().startsWith("HELLO"));
  check("drop: the dropped file runs", text, JSON.stringify(await page.evaluate(lcdText)));
  const search = await page.evaluate(() => location.search);
  check("drop: at the start address of the form", new URLSearchParams(search).get("start") === "100", search);
  await page.close();
});

// What a newcomer reads: what this is, which model at which zoom, what the monitor takes, which
// PC key does what (the run's own bindings, those of the address among them), and the program's
// icon as the page's.
await test("page", async () => {
  // The model named as the program takes it too, which the picker replaces.
  const page = await open("?basic=f1&MACHINE=g850");
  const heading = await page.$eval("h1", e => e.textContent);
  check("page: heading", heading === "vexo", heading);
  const about = await page.$eval("header p", e => e.textContent.replace(/\s+/g, " "));
  check("page: one line on what it is", about.includes("PC-E200, the PC-G815 and the PC-G850"), about);
  const models = await page.$eval("#model", s => [...s.options].map(o => `${o.value}:${o.textContent}`).join(" "));
  check("page: the models to pick", models === "e200:PC-E200 g815:PC-G815 g850:PC-G850", models);
  check("page: the model running picked", (await page.$eval("#model", s => s.value)) === "g850");
  check("page: the zoom running picked", (await page.$eval("#zoom", s => s.value)) === "3");
  check("page: the no-ROM note", await page.$eval("#no-rom", e => !e.hidden && e.textContent.includes("D100")));

  // PC key -> machine key, as the table reads.
  const table = await page.$$eval("#key-table tbody tr", rows => rows.map(r => {
    const [hosts, key] = r.querySelectorAll("td");
    return [[...hosts.querySelectorAll("kbd")].map(k => k.textContent).join(" "), key.querySelector("kbd").textContent];
  }));
  const bound = (hosts, key) => table.some(([h, k]) => k === key && h.split(" ").includes(hosts));
  for (const [host, key] of [["f12", "menu"], ["escape", "off"], ["capslock", "capslock"], ["f5", "save_state"],
                             ["f1", "basic"], ["delete", "backspace"], ["[", "("]]) {
    check(`page: the table binds ${host} to ${key}`, bound(host, key), JSON.stringify(table));
  }
  check("page: no key the browser never gives", !table.some(([h]) => h.split(" ").includes("help")), JSON.stringify(table));
  const same = await page.$$eval("#same-key-list kbd", ks => ks.map(k => k.textContent));
  check("page: the keys of the same name", ["a", "z", "0", "9", ";", "space", "return", "up"].every(k => same.includes(k)),
        JSON.stringify(same));

  // The icon, drawn: its size, a transparent corner, the green, olive and maroon keys.
  const icon = await page.evaluate(async () => {
    const link = document.querySelector("link[rel=icon]");
    const image = new Image();
    image.src = link.href;
    await image.decode();
    const context = Object.assign(document.createElement("canvas"), { width: 32, height: 32 }).getContext("2d");
    context.drawImage(image, 0, 0);
    const at = (x, y) => [...context.getImageData(x, y, 1, 1).data].map(c => c.toString(16).padStart(2, "0")).join("");
    return `${image.naturalWidth}x${image.naturalHeight} ${at(0, 0)} ${at(23, 9)} ${at(26, 9)} ${at(29, 9)}`;
  });
  check("page: the program's icon", icon === "32x32 00000000 008000ff 808000ff 800000ff", icon);

  // The model and the zoom restart the machine, and the address keeps them.
  await afterRestart(page, () => page.select("#model", "g815"));
  let search = new URLSearchParams(await page.evaluate(() => location.search));
  let size = await page.$eval("#canvas", c => `${c.width}x${c.height}`);
  check("page: a model picked runs", search.get("machine") === "g815" && !search.has("MACHINE") && size === "714x132",
        `${search} ${size}`);
  check("page: the address's other settings kept", search.get("basic") === "f1", String(search));
  check("page: and the monitor is there",
        await until(page, () => window.vexo.lcdText().startsWith("MACHINE LANGUAGE MONITOR")));
  await afterRestart(page, () => page.select("#zoom", "2"));
  search = new URLSearchParams(await page.evaluate(() => location.search));
  size = await page.$eval("#canvas", c => `${c.width}x${c.height}`);
  check("page: a zoom picked runs", search.get("zoom") === "2" && search.get("machine") === "g815" && size === "476x88",
        `${search} ${size}`);
  check("page: the controls show the choice",
        (await page.$eval("#model", s => s.value)) === "g815" && (await page.$eval("#zoom", s => s.value)) === "2");
  await page.close();

  // With ROM images configured there is no monitor to tell of (here they are missing).
  const rom = await open("?rom_dir=/nowhere");
  check("page: no monitor note with ROM images", await rom.$eval("#no-rom", e => e.hidden));
  await rom.close();
});

// What the address gets wrong is said as the window says it.
const badInput = [
  { name: "missing program", query: "?program=/examples/missing.hex&start=100",
    lcd: "CANNOT OPEN /examples/missing.hex", message: "cannot load the program", running: true },
  { name: "malformed program", query: "?program=/broken.hex&start=100",
    lcd: "CANNOT OPEN /broken.hex", message: "cannot load the program", running: true },
  { name: "unknown query parameter", query: "?program=/examples/greeting.hex&start=100&zoomm=2",
    message: 'unknown setting "zoomm"; did you mean "zoom"?', running: false },
  { name: "unusable setting value", query: "?program=/examples/greeting.hex&zoom=lots",
    message: "zoom \"lots\"", running: false },
  { name: "start address not hexadecimal", query: "?program=/examples/greeting.hex&start=zz",
    lcd: "MACHINE LANGUAGE MONITOR", message: 'start address "zz" is not hexadecimal', running: true },
  { name: "every wrong setting", query: "?zoomm=2&machine=g900&keys=%7Bnokey%7D&zoom=lots",
    message: ['unknown setting "zoomm"', 'machine "g900"', 'zoom "lots"', "unknown key {nokey}"], running: false },
];
for (const c of badInput) {
  await test(c.name, async () => {
    const page = await open(c.query);
    if (c.lcd) {
      // Blanks aside: the message box wraps a long name over its rows.
      const squeezed = c.lcd.replace(/\s/g, "");
      const shown = await until(page, lcd => window.vexo.lcdText().replace(/\s/g, "").includes(lcd), squeezed);
      check(`${c.name}: LCD`, shown, JSON.stringify(await page.evaluate(lcdText)));
    }
    const said = await until(page, m => m.every(line => document.getElementById("messages").textContent.includes(line)),
                             [c.message].flat());
    check(`${c.name}: said on the page`, said, JSON.stringify(await page.evaluate(pageMessages)));
    check(`${c.name}: running ${c.running}`, (await page.evaluate(running)) === c.running);
    // A run refused at the start-up is said to have stopped; it has no monitor to tell of, and
    // its keys are those it read.
    if (!c.running) {
      const state = await page.$eval("#state", e => e.textContent);
      check(`${c.name}: the page says it stopped`, state === "stopped", state);
      check(`${c.name}: no monitor note`, await page.$eval("#no-rom", e => e.hidden));
      const keys = await page.$eval("#key-table", e => e.textContent);
      check(`${c.name}: the keys it read`, keys.includes("capslock") && keys.includes("save_state"), keys);
    }
    await page.close();
  });
}

// The icon among them: a page without one is asked for favicon.ico.
const unexpected = missing.filter(url => !url.endsWith("/examples/missing.hex"));
check("no address the pages asked for was missing", unexpected.length === 0, unexpected.join(" "));

// What a frame costs the page: the script time a frame in Chromium's own count while the
// LCD-heavy program runs at zoom 16, and for comparison while the monitor stands still at
// the same zoom. Printed, never judged.
async function scriptTimePerFrame(query) {
  const page = await open(query);
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  await page.evaluate(() => {
    window.framesShown = 0;
    const count = () => { window.framesShown++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  const sample = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return { script: metrics.find(m => m.name === "ScriptDuration").value, frames: await page.evaluate(() => window.framesShown) };
  };
  await new Promise(resolve => setTimeout(resolve, 1000));
  const before = await sample();
  await new Promise(resolve => setTimeout(resolve, 3000));
  const after = await sample();
  const lcd = await page.evaluate(lcdText);
  await page.close();
  const frames = after.frames - before.frames;
  return { ms: frames > 0 ? (after.script - before.script) * 1000 / frames : NaN, frames, lcd };
}

await test("benchmark", async () => {
  const heavy = await scriptTimePerFrame("?zoom=16&program=/lcd_heavy.hex&start=100");
  const still = await scriptTimePerFrame("?zoom=16");
  console.log(`benchmark: script time a frame at zoom 16, PC-G850: LCD-heavy program ${heavy.ms.toFixed(2)} ms ` +
              `(${heavy.frames} frames), monitor standing still ${still.ms.toFixed(2)} ms (${still.frames} frames); ` +
              `target under 3 ms for the LCD-heavy program`);
  check("benchmark: the frames ran", heavy.frames > 0 && still.frames > 0);
});

await browser.close();
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
