// Reads a lyrics file with the AMLL lyric package and prints what it read as
// JSON: node read_with_amll.mjs ttml|lrc FILE
import { readFileSync } from "node:fs";
import { DOMParser } from "@xmldom/xmldom";
import { TTMLParser } from "@applemusic-like-lyrics/ttml";
import { parseLrcLike } from "@applemusic-like-lyrics/lyric";

const [kind, path] = process.argv.slice(2);
const text = readFileSync(path, "utf8");
if (kind === "ttml") {
  const result = new TTMLParser({ domParser: new DOMParser() }).parse(text);
  const lines = result.lines.map((line) => ({
    agent: line.agentId ?? "",
    start: line.startTime,
    end: line.endTime,
    words: (line.words ?? []).map((w) => [w.text, w.startTime, w.endTime]),
    text: line.text,
    translations: (line.translations ?? []).map((t) => [t.language ?? "", t.text]),
    romanizations: (line.romanizations ?? []).map((t) => [t.language ?? "", t.text]),
    background: line.backgroundVocal
      ? { start: line.backgroundVocal.startTime, end: line.backgroundVocal.endTime,
          words: (line.backgroundVocal.words ?? []).map((w) => [w.text, w.startTime, w.endTime]) }
      : null,
  }));
  const agents = Object.values(result.metadata.agents ?? {}).map((a) => [a.id, a.name ?? "", a.type ?? ""]);
  console.log(JSON.stringify({ agents, lines }));
} else {
  const result = parseLrcLike(text, { mode: "enhanced" });
  const lines = result.lines.map((line) => ({
    start: line.startTime,
    words: line.words.map((w) => [w.word, w.startTime, w.endTime]),
  }));
  console.log(JSON.stringify({ metadata: result.metadata, lines }));
}
