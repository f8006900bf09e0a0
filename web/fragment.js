// The page's settings as tesmora-tables' own arguments: quoted and split as
// a POSIX shell does, so that the text after the # is a command to paste.
"use strict";
const Arguments = (() => {
  const plain = /^[A-Za-z0-9_@%+=:,.\/-]+$/;

  function quote(argument) {
    if (plain.test(argument)) return argument;
    return "'" + argument.replace(/'/g, "'\\''") + "'";
  }

  // Blanks separate words; '...' keeps everything, "..." lets \ escape
  // \ " $ and `, a \ outside quotes keeps the next character.
  function split(text) {
    const words = [];
    let word = null;
    for (let k = 0; k < text.length; ++k) {
      const c = text[k];
      if (c === " " || c === "\t" || c === "\n") {
        if (word !== null) words.push(word);
        word = null;
        continue;
      }
      if (word === null) word = "";
      if (c === "'") {
        const end = text.indexOf("'", k + 1);
        if (end < 0) throw new Error("unmatched '");
        word += text.slice(k + 1, end);
        k = end;
      } else if (c === '"') {
        let k2 = k + 1;
        for (; k2 < text.length && text[k2] !== '"'; ++k2) {
          if (text[k2] === "\\" && k2 + 1 < text.length && '\\"$`'.includes(text[k2 + 1])) ++k2;
          word += text[k2];
        }
        if (k2 >= text.length) throw new Error('unmatched "');
        k = k2;
      } else if (c === "\\") {
        if (k + 1 < text.length) word += text[++k];
      } else {
        word += c;
      }
    }
    if (word !== null) words.push(word);
    return words;
  }

  function join(words) { return words.map(quote).join(" "); }

  // The fragment holds the command's arguments, URL-encoded.
  function fromFragment(hash) {
    const text = hash.startsWith("#") ? hash.slice(1) : hash;
    if (text === "") return null;
    return split(decodeURIComponent(text));
  }

  function toFragment(words) { return "#" + encodeURIComponent(join(words)); }

  // "-220" and "-.5" are values, anything else starting with "-" an option.
  function looksLikeOption(text) {
    return text.length >= 2 && text[0] === "-" && !/[0-9.]/.test(text[1]);
  }

  return { quote, split, join, fromFragment, toFragment, looksLikeOption };
})();
if (typeof module !== "undefined") module.exports = Arguments;
