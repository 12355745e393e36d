// The guide's search in the page: the query folded and matched by the rules of
// the program's own search, over the index the program wrote (search-index.js).
// No framework; also loaded by node, which runs the same table of queries
// against it as against the program.
(function () {
  'use strict';

  var NoMatch = 0, InsideWord = 2, PrefixTakenOffStart = 3, WordStart = 4, PrefixTakenOffWhole = 5, WholeWord = 6;
  var MaxWords = 12, MaxAbbreviations = 3;
  var PrefixLetters = 'והבכלמש';
  var Joiners = '\'"`.-\u05BE\u05F3\u05F4\u2010\u2011\u2013\u2018\u2019\u201C\u201D';
  var NumberMarks = ' \t-.()[]/+*#';
  var letterOrNumber = /[\p{L}\p{N}]/u;
  var mark = /\p{M}/u;
  var digit = /\p{Nd}/u;

  function Searcher(index) {
    this.index = index;
    this.fold = new Map();
    for (var i = 0; i + 1 < index.fold.length; i += 2)
      this.fold.set(index.fold[i], index.fold[i + 1]);
    this.guide = prepare(index.guide);
    this.extensions = prepare(index.extensionIndex);
  }

  // Forms in two lists, as the program keeps them: text forms and numbers.
  function prepare(postings) {
    function list(object) {
      return Object.keys(object).map(function (form) { return { form: form, postings: object[form] }; });
    }
    return { text: list(postings.text), numbers: list(postings.numbers) };
  }

  function isHebrewLetter(c) { return c >= '\u05D0' && c <= '\u05EA'; }
  function isJoiner(c) { return Joiners.indexOf(c) >= 0; }
  function isMark(c) { return c >= '\u0300' && !isHebrewLetter(c) && mark.test(c); }
  function isWordChar(c) {
    if (c < '\u0080')
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c === '*' || c === '#';
    return isHebrewLetter(c) || letterOrNumber.test(c);
  }
  function isDigit(c) { return digit.test(c); }
  function isSpace(c) { return /\s/.test(c); }

  Searcher.prototype.folded = function (c) {
    var f = this.fold.get(c);
    return f === undefined ? c : f;
  };

  // The words of a text: where each stands and its folded key.
  Searcher.prototype.tokenize = function (text) {
    var tokens = [], n = text.length, i = 0;
    while (i < n) {
      while (i < n && !isWordChar(text[i]))
        ++i;
      if (i >= n)
        break;
      var start = i, end = i, key = '', joined = false;
      while (end < n) {
        var c = text[end];
        if (isMark(c)) { ++end; continue; }
        if (isWordChar(c)) { key += this.folded(c); ++end; continue; }
        var next = end;
        while (next < n && isJoiner(text[next]))
          ++next;
        if (next > end && next < n && isWordChar(text[next])) {
          joined = true;
          end = next;
          continue;
        }
        break;
      }
      tokens.push({ start: start, length: end - start, key: key, joined: joined });
      i = end;
    }
    return tokens;
  };

  function trimmed(text) {
    var a = 0, b = text.length;
    while (a < b && isSpace(text[a])) ++a;
    while (b > a && isSpace(text[b - 1])) --b;
    return text.slice(a, b);
  }

  function isNumberText(text) {
    var found = false;
    for (var i = 0; i < text.length; ++i) {
      if (isDigit(text[i])) found = true;
      else if (NumberMarks.indexOf(text[i]) < 0) return false;
    }
    return found;
  }

  function isNumberKey(key) {
    var found = false;
    for (var i = 0; i < key.length; ++i) {
      var c = key[i];
      if (c >= '0' && c <= '9') { found = true; continue; }
      if (c === '*' || c === '#') continue;
      if (c < '\u0080' || isHebrewLetter(c) || !isDigit(c)) return false;
      found = true;
    }
    return found;
  }

  function isNumberForm(form) { return form[0] === '+' || isNumberKey(form); }

  function numberForms(text) {
    var written = '', digits = '';
    for (var i = 0; i < text.length; ++i) {
      var c = text[i];
      if (isDigit(c)) { written += c; digits += c; }
      else if (c === '*' || c === '#') written += c;
    }
    if (!digits) return [];
    var forms = [written];
    if (digits.length !== written.length) {
      forms.push(digits);
      return forms;
    }
    var national = null;
    if (trimmed(text)[0] === '+' && digits.startsWith('972')) national = digits.slice(3);
    else if (digits.startsWith('00972')) national = digits.slice(5);
    else if (digits[0] === '0') national = digits.slice(1);
    if (national && national[0] === '0') national = national.slice(1);
    if (national) forms.push('+' + national);
    return forms;
  }

  function withoutPrefixes(key) {
    var forms = [];
    for (var taken = 1; taken <= 3 && key.length - taken >= 2; ++taken) {
      if (PrefixLetters.indexOf(key[taken - 1]) < 0) break;
      forms.push(key.slice(taken));
    }
    return forms;
  }

  Searcher.prototype.abbreviationWords = function (key) {
    var list = this.index.abbreviations;
    for (var i = 0; i < list.length; ++i) {
      if (key === list[i][0] || key === list[i][1]) return list[i][2];
    }
    return [];
  };

  function numberWord(text) {
    var forms = numberForms(text);
    var word = { forms: forms, exactForms: forms.length, number: true };
    var last = forms[forms.length - 1];
    if (last[0] !== '+' && last.indexOf('*') < 0 && last.indexOf('#') < 0) forms.push('+' + last);
    return word;
  }

  // The query as the program parses it: variants of words that must all match.
  Searcher.prototype.parse = function (text) {
    var query = { variants: [], titlesOnly: false };
    text = trimmed(text);
    if (isNumberText(text)) {
      var word = numberWord(text);
      query.variants.push([word]);
      query.titlesOnly = word.forms[0].length === 1;
      return query;
    }
    query.variants.push([]);
    var letters = 0, abbreviations = 0;
    var tokens = this.tokenize(text).slice(0, MaxWords);
    for (var t = 0; t < tokens.length; ++t) {
      var token = tokens[t];
      letters += token.key.length;
      var choices = [];
      if (isNumberKey(token.key)) {
        choices.push([numberWord(text.substr(token.start, token.length))]);
      } else {
        choices.push([{ forms: [token.key].concat(withoutPrefixes(token.key)), exactForms: 1, number: false }]);
        var expansion = token.joined && abbreviations < MaxAbbreviations ? this.abbreviationWords(token.key) : [];
        if (expansion.length) {
          ++abbreviations;
          choices.push(expansion.map(function (part) { return { forms: [part], exactForms: 1, number: false }; }));
        }
      }
      var variants = [];
      query.variants.forEach(function (variant) {
        choices.forEach(function (choice) { variants.push(variant.concat(choice)); });
      });
      query.variants = variants;
    }
    if (letters === 0) return { variants: [], titlesOnly: false };
    query.titlesOnly = letters === 1;
    return query;
  };

  function matchLevel(word, form) {
    var best = NoMatch;
    for (var i = 0; i < word.forms.length; ++i) {
      var typed = word.forms[i], exact = i < word.exactForms;
      if (form === typed) return exact ? WholeWord : Math.max(best, PrefixTakenOffWhole);
      if (form.startsWith(typed) && (exact || typed.length >= 3))
        best = Math.max(best, exact ? WordStart : PrefixTakenOffStart);
      else if (exact && !word.number && typed.length >= 2 && form.indexOf(typed) >= 0)
        best = Math.max(best, InsideWord);
    }
    return best;
  }

  // Each document one word reaches, with its best score: a form that starts
  // with one of the word's forms (in the list of its kind), or that holds the
  // word as typed inside it.
  function scoreWord(lists, word, titlesOnly) {
    var scores = new Map();
    var typedNumbers = [], typedText = [];
    word.forms.forEach(function (f) { (isNumberForm(f) ? typedNumbers : typedText).push(f); });
    var first = word.forms[0];
    var inside = !word.number && first.length >= 2 && !isNumberForm(first);
    function reach(list, typed, insideToo) {
      for (var i = 0; i < list.length; ++i) {
        var entry = list[i], form = entry.form, level = NoMatch;
        for (var k = 0; k < typed.length; ++k) {
          if (form.startsWith(typed[k])) { level = matchLevel(word, form); break; }
        }
        if (insideToo && form.length > first.length && !form.startsWith(first) && form.indexOf(first) >= 0)
          level = Math.max(level, InsideWord);
        if (level === NoMatch) continue;
        for (var p = 0; p < entry.postings.length; ++p) {
          var posting = entry.postings[p], primary = posting & 1;
          if (titlesOnly && !primary) continue;
          var document = posting >> 1, score = level * 2 + primary;
          var had = scores.get(document);
          if (had === undefined || had < score) scores.set(document, score);
        }
      }
    }
    if (typedNumbers.length) reach(lists.numbers, typedNumbers, false);
    if (typedText.length || inside) reach(lists.text, typedText, inside);
    return scores;
  }

  // Documents where every word of a variant matched, best variant's score,
  // best first and equals in the order indexed.
  function find(lists, query) {
    var best = new Map();
    query.variants.forEach(function (variant) {
      var totals = null;
      for (var w = 0; w < variant.length; ++w) {
        var scores = scoreWord(lists, variant[w], query.titlesOnly);
        var next = new Map();
        scores.forEach(function (score, document) {
          if (totals === null) next.set(document, score);
          else if (totals.has(document)) next.set(document, totals.get(document) + score);
        });
        totals = next;
        if (!totals.size) break;
      }
      if (!totals) return;
      totals.forEach(function (score, document) {
        if (!best.has(document) || best.get(document) < score) best.set(document, score);
      });
    });
    var hits = [];
    best.forEach(function (score, document) { hits.push({ document: document, score: score }); });
    hits.sort(function (a, b) { return a.score !== b.score ? b.score - a.score : a.document - b.document; });
    return hits;
  }

  // The topics of the family on show, those of the others, and the extensions.
  Searcher.prototype.search = function (text, family) {
    var query = this.parse(text);
    var result = { shown: [], other: [], extensions: [] };
    if (!query.variants.length) return result;
    var index = this.index;
    find(this.guide, query).forEach(function (hit) {
      var topic = index.topics[hit.document];
      var item = { family: index.families[topic[0]], topic: topic[1], href: topic[2], heading: topic[3], score: hit.score };
      (item.family === family ? result.shown : result.other).push(item);
    });
    find(this.extensions, query).forEach(function (hit) {
      var entry = index.extensions[hit.document];
      result.extensions.push({ number: entry[0], name: entry[1], group: entry[2], score: hit.score });
    });
    return result;
  };

  function show(searcher, titles) {
    var field = document.getElementById('q');
    var results = document.getElementById('results');
    var params = new URLSearchParams(window.location.search);
    var family = params.get('f') || '';
    if (params.get('q')) field.value = params.get('q');
    var form = field.form;
    if (family && form) {
      var hidden = document.createElement('input');
      hidden.type = 'hidden';
      hidden.name = 'f';
      hidden.value = family;
      form.appendChild(hidden);
    }

    function element(tag, text, cls) {
      var e = document.createElement(tag);
      if (text !== undefined) e.textContent = text;
      if (cls) e.className = cls;
      return e;
    }
    function group(title, items, each) {
      if (!items.length) return;
      var section = element('section');
      section.appendChild(element('h2', title + ' (' + items.length + ')'));
      var list = element('ul', undefined, 'results');
      items.forEach(function (item) { list.appendChild(each(item)); });
      section.appendChild(list);
      results.appendChild(section);
    }
    function topicItem(item) {
      var li = element('li');
      var a = element('a', item.topic);
      a.href = item.href;
      li.appendChild(a);
      if (item.heading) li.appendChild(element('span', item.heading, 'detail'));
      return li;
    }
    function render() {
      results.textContent = '';
      var text = field.value;
      if (!trimmed(text)) return;
      var found = searcher.search(text, family);
      // Topics of another family say whose they are.
      var otherItem = function (item) {
        var li = topicItem(item);
        var names = titles.names || {};
        li.appendChild(element('span', names[item.family] || item.family, 'family'));
        return li;
      };
      if (titles[family]) {
        group(titles[family], found.shown, topicItem);
        group(titles.other, found.other, otherItem);
      } else {
        group(titles.all, found.other, otherItem);
      }
      group(titles.extensions, found.extensions, function (entry) {
        var li = element('li');
        var a = element('a', entry.name);
        a.href = searcher.index.extensionsHref;
        li.appendChild(a);
        var number = element('bdi', entry.number);
        number.dir = 'ltr';
        var detail = element('span', undefined, 'detail');
        detail.appendChild(number);
        if (entry.group) detail.appendChild(document.createTextNode(' · ' + entry.group));
        li.appendChild(detail);
        return li;
      });
      if (!results.firstChild) results.appendChild(element('p', 'לא נמצאו תוצאות', 'none'));
    }
    field.addEventListener('input', render);
    render();
  }

  if (typeof module !== 'undefined' && module.exports) {
    module.exports = { Searcher: Searcher };
  } else if (typeof window !== 'undefined' && window.PBX_SEARCH_INDEX) {
    var start = function () { show(new Searcher(window.PBX_SEARCH_INDEX), window.PBX_SEARCH_TITLES || {}); };
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
    else start();
  }
})();
