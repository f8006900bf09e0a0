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
  // \ " $ and `, a \ outside quotes keeps the next character; a \ before a
  // line break joins the lines (in "..." too), and a word that starts with #
  // begins a comment to the end of its line.
  function split(text) {
    const words = [];
    let word = null;
    const lineBreakAt = (k) => (text[k] === "\n" ? 1 : text[k] === "\r" ? (text[k + 1] === "\n" ? 2 : 1) : 0);
    for (let k = 0; k < text.length; ++k) {
      const c = text[k];
      if (c === "\\" && (k + 1 === text.length || lineBreakAt(k + 1))) {
        k += lineBreakAt(k + 1);
        continue;
      }
      if (c === " " || c === "\t" || c === "\n" || c === "\r") {
        if (word !== null) words.push(word);
        word = null;
        continue;
      }
      if (word === null && c === "#") {
        while (k + 1 < text.length && !lineBreakAt(k + 1)) ++k;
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
          if (text[k2] === "\\" && lineBreakAt(k2 + 1)) {
            k2 += lineBreakAt(k2 + 1);
            continue;
          }
          if (text[k2] === "\\" && k2 + 1 < text.length && '\\"$`'.includes(text[k2 + 1])) ++k2;
          word += text[k2];
        }
        if (k2 >= text.length) throw new Error('unmatched "');
        k = k2;
      } else if (c === "\\") {
        word += text[++k];
      } else {
        word += c;
      }
    }
    if (word !== null) words.push(word);
    return words;
  }

  // A command as written elsewhere: the program's name (or a path that
  // ends in it; a Windows path read as a shell reads it has lost its
  // backslashes) in front of the arguments is not one of them.
  function command(text) {
    const words = split(text);
    if (words.length > 0 && /tesmora-tables(\.exe)?$/i.test(words[0])) words.shift();
    return words;
  }

  function join(words) { return words.map(quote).join(" "); }

  // The fragment holds the command's arguments, URL-encoded.
  function fromFragment(hash) {
    const text = hash.startsWith("#") ? hash.slice(1) : hash;
    if (text === "") return null;
    return command(decodeURIComponent(text));
  }

  function toFragment(words) { return "#" + encodeURIComponent(join(words)); }

  // "-220" and "-.5" are values, anything else starting with "-" an option.
  function looksLikeOption(text) {
    return text.length >= 2 && text[0] === "-" && !/[0-9.]/.test(text[1]);
  }

  return { quote, split, command, join, fromFragment, toFragment, looksLikeOption };
})();
if (typeof module !== "undefined") module.exports = Arguments;
