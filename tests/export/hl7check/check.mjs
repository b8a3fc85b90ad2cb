// Checks exported HL7 2.3 ORU^R01 files with two independent parsers, hl7v2 in strict mode
// (field data types) and Redox's grammar-driven parser (required segments and groups), and with
// a check of the segment order and of the fields the program writes with a fixed type.
// Usage: node check.mjs FILE|FOLDER...   (a folder: its *.hl7 files). Exit 0 when all pass.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { HL7Message } from 'hl7v2';

const require = createRequire(import.meta.url);
const Redox = require('@redoxengine/redox-hl7-v2');

function checkStrict(text) {
    const msg = HL7Message.parse(Buffer.from(text, 'latin1'), { strict: true });
    if (msg.messageType !== 'ORU^R01') throw new Error(`message type ${msg.messageType}`);
    msg.buildStructureTree();
    // The structure tree accepts an OBX before its OBR, so the order is checked here.
    let seenObr = false;
    for (const seg of msg.segments) {
        if (seg.segmentType === 'OBR') seenObr = true;
        if (seg.segmentType === 'OBX' && !seenObr) throw new Error('OBX before OBR');
    }
}

function checkGrammar(text) {
    new Redox.Parser().parse(text);
}

// Neither parser types OBX-5 by OBX-2 or rejects every malformed time stamp or sequence number,
// so the fields this program writes with a fixed type are checked here.
const kTypes = {
    SI: /^[0-9]+$/,
    TS: /^[0-9]{8}([0-9]{2}([0-9]{2}([0-9]{2})?)?)?$/,
    NM: /^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$/,
};
const kFields = { MSH: { 7: 'TS' }, PID: { 1: 'SI', 7: 'TS' }, OBR: { 1: 'SI', 7: 'TS', 14: 'TS', 22: 'TS' },
    OBX: { 1: 'SI' }, NTE: { 1: 'SI' } };

function checkFields(text) {
    const segments = text.split(/\r\n?|\n/).filter((s) => s !== '');
    const order = segments.map((s) => s.slice(0, 3)).join(' ');
    if (!/^MSH PID (OBR( OBX| NTE)*)+$/.test(order)) throw new Error(`segments ${order}`);
    for (const segment of segments) {
        const fields = segment.split('|');
        // MSH-1 is the separator itself, so MSH-n is fields[n - 1].
        const at = (n) => fields[segment.startsWith('MSH') ? n - 1 : n] ?? '';
        for (const [n, type] of Object.entries(kFields[fields[0]] ?? {})) {
            const value = at(Number(n));
            if (value !== '' && !kTypes[type].test(value)) throw new Error(`${fields[0]}-${n} "${value}" is no ${type}`);
        }
        if (fields[0] === 'OBX' && at(2) === 'NM' && !kTypes.NM.test(at(5)))
            throw new Error(`OBX-5 "${at(5)}" is no NM`);
    }
}

const files = process.argv.slice(2).flatMap((arg) => statSync(arg).isDirectory()
    ? readdirSync(arg).filter((name) => name.endsWith('.hl7')).sort().map((name) => join(arg, name))
    : [arg]);
if (files.length === 0) {
    console.error('no messages to check');
    process.exit(1);
}
let failed = 0;
for (const file of files) {
    const text = readFileSync(file).toString('latin1');
    for (const [name, check] of [['hl7v2 strict', checkStrict], ['redox grammar', checkGrammar],
        ['field types', checkFields]]) {
        try {
            check(text);
        } catch (e) {
            failed++;
            console.error(`${file}: ${name}: ${e.message}`);
        }
    }
}
console.log(failed ? `${failed} check(s) failed` : `${files.length} messages accepted by every check`);
process.exit(failed ? 1 : 0);
