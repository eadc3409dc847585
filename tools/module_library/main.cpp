// tarvene-library: builds the bundled module library (a local module server
// folder) from the public-domain SWORD texts that Debian installs.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <exception>

#include "module_library/bible_names_writer.h"
#include "module_library/commentary_writer.h"
#include "module_library/concise_lexicon_assets.h"
#include "module_library/daily_bank_writer.h"
#include "module_library/core_writer.h"
#include "module_library/cross_reference_writer.h"
#include "module_library/dictionary_writer.h"
#include "module_library/facts_writer.h"
#include "module_library/library_builder.h"
#include "module_library/library_files.h"
#include "module_library/original_bible_writers.h"
#include "module_library/plan_writer.h"
#include "module_library/strongs_lexicon_writer.h"
#include "module_library/study_writers.h"
#include "module_library/sword_bible_writer.h"
#include "module_library/sword_source.h"
#include "module_library/topics_writer.h"
#include "module_library/vocab_writer.h"
#include "module_library/wordhelp_writer.h"

using namespace tarvene::library;

// Runs in one of four modes: print the public key, write the concise lexicons, write the daily
// bank, or build the library. The first three are tested in that order and return before --out is
// required, so if several are given the first one wins. The exit code is 2 for an unusable or
// missing key and for a missing --out, and 1 for an exception.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tarvene-library"));
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Writes the core module, the public-domain Bibles, the Hebrew and Greek texts with their\n"
                     "morphology, Strong's lexicon, the Hebrew and Greek dictionaries, Matthew Henry's commentary\n"
                     "(with its chapter outlines and book introductions), Spurgeon's Treasury of David,\n"
                     "Nave's topical index, the World English Bible's cross references, the people and places of\n"
                     "the Strong's dictionaries, a one-year reading plan and the chapter vocabularies of the KJV and\n"
                     "the Greek New Testament and the Hebrew Bible as a module server folder.\n"
                     "The catalogue is signed when an Ed25519 private seed (32 bytes, base64url) is given\n"
                     "with --signing-key or in the environment variable TARVENE_LIBRARY_SIGNING_KEY."));
  parser.addHelpOption();
  QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The library folder to write."), QStringLiteral("dir"));
  QCommandLineOption swordPath(QStringLiteral("sword"),
                               QStringLiteral("SWORD library folder (default /usr/share/sword)."),
                               QStringLiteral("dir"), QStringLiteral("/usr/share/sword"));
  // This folder feeds the original-language modules, the dictionaries, the facts and the concise
  // lexicons; the cross references and parallel passages are looked up in its sibling folder
  // "related".
  QCommandLineOption bibledit(
      QStringLiteral("bibledit"),
      QStringLiteral("Sources folder of the Bible-editor data (default /usr/share/bibledit/sources)."),
      QStringLiteral("dir"), QStringLiteral("/usr/share/bibledit/sources"));
  QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Write only these module ids (comma-separated)."),
                          QStringLiteral("ids"));
  QCommandLineOption key(QStringLiteral("signing-key"), QStringLiteral("Ed25519 private seed, base64url."),
                         QStringLiteral("seed"));
  QCommandLineOption publicKey(QStringLiteral("print-public-key"),
                               QStringLiteral("Print the public key of the signing key and stop."));
  // The value arrives as text and is turned into a number, with a lower bound of one, just before
  // the build.
  QCommandLineOption threads(QStringLiteral("threads"), QStringLiteral("Modules written at once (default 2)."),
                             QStringLiteral("n"), QStringLiteral("2"));
  QCommandLineOption assets(QStringLiteral("learning-assets"),
                            QStringLiteral("Write the concise lexicons (step_he.json, step_grc.json) from the\n"
                                           "Strong's dictionaries into this folder and stop."),
                            QStringLiteral("dir"));
  QCommandLineOption dailyBank(QStringLiteral("daily-bank"),
                               QStringLiteral("Write the lesson bank of the word and sentence of the day to this\n"
                                              "file (daily_bank.json) and stop."),
                               QStringLiteral("file"));
  parser.addOptions({out, swordPath, bibledit, only, key, publicKey, threads, assets, dailyBank});
  // process() ends the program by itself for --help and for an unknown option, so the code below
  // sees a valid command line.
  parser.process(app);

  try {
    QString keyText = parser.value(key);
    // The option wins over the environment variable, which is read when the option is absent or
    // empty.
    if (keyText.isEmpty()) keyText = qEnvironmentVariable("TARVENE_LIBRARY_SIGNING_KEY");
    QByteArray seed;
    if (!keyText.isEmpty()) {
      seed = decodeSigningSeed(keyText);
      // A key that was given but does not decode stops the run in every mode. Going on would give
      // an unsigned library to someone who asked for a signed one.
      if (seed.isEmpty()) {
        std::fprintf(stderr, "tarvene-library: the signing key is not a base64url Ed25519 seed of 32 bytes\n");
        return 2;
      }
    }
    // The key goes to stdout and the messages to stderr, so a script can capture the output as it
    // is.
    if (parser.isSet(publicKey)) {
      if (seed.isEmpty()) {
        std::fprintf(stderr, "tarvene-library: no signing key given\n");
        return 2;
      }
      std::printf("%s\n", base64Url(ed25519PublicKey(seed)).constData());
      return 0;
    }
    // This mode needs just the Bible-editor data, from which it reads the two Strong's
    // dictionaries; it opens no SWORD source and leaves the module list alone.
    if (parser.isSet(assets)) {
      const QString src = parser.value(bibledit);
      writeConciseLexiconAssets(src + QStringLiteral("/hebrewlexicon/HebrewStrong.xml"),
                                src + QStringLiteral("/sblgnt/strongsgreek.xml"), parser.value(assets));
      std::printf("concise lexicons written to %s\n", qPrintable(parser.value(assets)));
      return 0;
    }
    if (parser.isSet(dailyBank)) {
      // The bank combines the SWORD texts with word and sentence tables and two pronunciation and
      // meaning dictionaries. Unlike the word help modules further down, this mode does not check
      // beforehand that the dictionary files exist.
      DailyBankSources sources;
      sources.sword = std::make_shared<const SwordSource>(parser.value(swordPath).toStdString());
      sources.meaningsTable = englishMeaningsTable();
      sources.englishChinese = dailyTable("daily_en_words_zh.tsv");
      sources.englishSentences = dailyTable("daily_en_sentences.tsv");
      sources.chineseWords = dailyTable("daily_zh_words.tsv");
      sources.chineseSentences = dailyTable("daily_zh_sentences.tsv");
      sources.cmuDictionary = cmuDictionaryFile();
      sources.cedict = cedictFile();
      writeDailyBank(sources, parser.value(dailyBank));
      std::printf("daily lesson bank written to %s\n", qPrintable(parser.value(dailyBank)));
      return 0;
    }
    if (!parser.isSet(out)) {
      std::fprintf(stderr, "tarvene-library: --out is required\n");
      return 2;
    }

    // Without --only the value is empty and so is the list, which later means no filter. Empty
    // parts are skipped, so "a,,b" gives two ids; blanks are not trimmed, so ids must be written
    // without spaces around the commas.
    const QStringList wanted = parser.value(only).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // One read-only source is shared by the writers below. They may run on several threads at
    // once, so it has to stay const and usable from each of them.
    auto sword = std::make_shared<const SwordSource>(parser.value(swordPath).toStdString());
    std::vector<std::unique_ptr<ModuleWriter>> writers;
    // The order of these push_back calls is the order of the manifest entries and of the printed
    // report. The core module and the bundled Bibles are added without a check; the later writers
    // depend on what is installed.
    writers.push_back(std::make_unique<CoreWriter>());
    for (BibleSource& b : bundledBibles()) writers.push_back(std::make_unique<SwordBibleWriter>(sword, std::move(b)));
    const QString src = parser.value(bibledit);
    // The Bible-editor data keeps its parallel passages beside its sources folder.
    if (sword->hasModule("engWEB2015eb"))
      writers.push_back(std::make_unique<CrossReferenceWriter>(sword, QDir::cleanPath(src + QStringLiteral("/../related"))));
    // One SWORD module feeds three library modules here: the commentary, the summaries and the
    // introductions. They come and go together.
    if (sword->hasModule("MHCC")) {
      writers.push_back(std::make_unique<CommentaryWriter>(sword));
      writers.push_back(std::make_unique<SummaryWriter>(sword));
      writers.push_back(std::make_unique<IntroductionLibraryWriter>(sword));
    }
    // The same writer class serves a second commentary; the source description passed along makes
    // the difference.
    if (sword->hasModule("TDavid"))
      writers.push_back(std::make_unique<CommentaryWriter>(sword, treasuryOfDavidSource()));
    if (sword->hasModule("Nave")) writers.push_back(std::make_unique<TopicsWriter>(sword, topicNamesTable()));
    // The plan draws on the topical index and on the KJV, so it is left out when either is
    // missing.
    if (sword->hasModule("Nave") && sword->hasModule("engKJV2006eb"))
      writers.push_back(std::make_unique<PlanWriter>(sword, topicNamesTable()));
    if (sword->hasModule("engKJV2006eb")) {
      writers.push_back(std::make_unique<EnglishVocabWriter>(sword, englishWordFormsTable(), englishMeaningsTable()));
    }
    // The word help: WordNet and the hanja list from Debian, the rest from npm (scripts/setup.sh).
    if (QFileInfo::exists(QStringLiteral("/usr/share/wordnet/index.noun")) && QFileInfo::exists(cmuDictionaryFile())) {
      // One WordNet index file stands for the whole WordNet folder in the test above. A missing
      // input costs this module alone: the else branch reports it on stderr and the build goes on.
      EnglishWordHelpSources en;
      en.wordnetDir = QStringLiteral("/usr/share/wordnet");
      en.cmuDictionary = cmuDictionaryFile();
      en.archaicTable = archaicEnglishTable();
      en.functionWordsTable = englishFunctionWordsTable();
      en.meaningsTable = englishMeaningsTable();
      en.formsTable = englishWordFormsTable();
      en.sword = sword;
      writers.push_back(std::make_unique<EnglishWordHelpWriter>(std::move(en)));
    } else {
      std::fprintf(stderr, "tarvene-library: WordNet or the CMU dictionary is missing: no English word help\n");
    }
    // The Chinese word help needs both the dictionary and the hanja list, so one missing file
    // drops the whole module with a message.
    if (QFileInfo::exists(cedictFile()) && QFileInfo::exists(QStringLiteral("/usr/share/libhangul/hanja/hanja.txt"))) {
      writers.push_back(std::make_unique<ChineseWordHelpWriter>(ChineseWordHelpSources{
          cedictFile(), QStringLiteral("/usr/share/libhangul/hanja/hanja.txt"), factsNamesTable()}));
    } else {
      std::fprintf(stderr, "tarvene-library: CC-CEDICT or the hanja list is missing: no Chinese word help\n");
    }
    // The test covers the folder and not the files in it. Everything in this block depends on that
    // data, so without the folder the whole block is skipped with one message.
    if (QFileInfo::exists(src)) {
      // The Bible, lexicon, vocabulary, facts and names writers below all take this same Greek
      // dictionary, so the path is built once.
      const QString strongsGreek = src + QStringLiteral("/sblgnt/strongsgreek.xml");
      writers.push_back(std::make_unique<HebrewBibleWriter>(src + QStringLiteral("/morphhb")));
      writers.push_back(std::make_unique<GreekBibleWriter>(src + QStringLiteral("/morphgnt"),
                                                           src + QStringLiteral("/sblgnt/sblgnt.xml"), strongsGreek));
      writers.push_back(std::make_unique<StrongsLexiconWriter>(src + QStringLiteral("/hebrewlexicon/HebrewStrong.xml"),
                                                               strongsGreek));
      writers.push_back(std::make_unique<GreekVocabWriter>(src + QStringLiteral("/morphgnt"),
                                                           src + QStringLiteral("/sblgnt/sblgnt.xml"), strongsGreek,
                                                           greekMeaningsTable()));
      writers.push_back(std::make_unique<HebrewVocabWriter>(src + QStringLiteral("/morphhb"),
                                                            src + QStringLiteral("/hebrewlexicon/HebrewStrong.xml"),
                                                            hebrewKoreanMeaningsTable()));
      // Each source is moved into its writer, which is why the loop takes the entries by non-const
      // reference.
      for (DictionarySource& d : bundledDictionaries(src))
        writers.push_back(std::make_unique<DictionaryWriter>(std::move(d)));
      FactsSources facts;
      facts.hebrewStrongs = src + QStringLiteral("/hebrewlexicon/HebrewStrong.xml");
      facts.greekStrongs = strongsGreek;
      // Gives two paths, such as <src>/../related/parallel-passages-ot.xml for the first part.
      for (const char* part : {"ot", "nt"})
        facts.parallelPassages.push_back(src + QStringLiteral("/../related/parallel-passages-%1.xml").arg(QLatin1String(part)));
      // The facts serve two modules. The list owns its writers through unique_ptr, so it receives
      // a copy, while the names dictionary is given the shared object.
      auto factsWriter = std::make_shared<const FactsWriter>(sword, std::move(facts));
      writers.push_back(std::make_unique<FactsWriter>(*factsWriter));
      writers.push_back(std::make_unique<DictionaryWriter>(bibleNamesDictionary(
          factsWriter, src + QStringLiteral("/hebrewlexicon/HebrewStrong.xml"), strongsGreek)));
    } else {
      std::fprintf(stderr, "tarvene-library: %s is missing (bibledit-data): no original-language modules\n",
                   qPrintable(src));
    }
    if (!wanted.isEmpty()) {
      // Ids are known only from the writers themselves, so the filter runs after the list is
      // complete. The manifest is made from what is left: a run with --only lists just the chosen
      // modules, and an id that matches no writer is passed over without a message.
      std::erase_if(writers, [&](const auto& w) { return !wanted.contains(QString::fromStdString(w->id())); });
    }

    QElapsedTimer timer;
    timer.start();
    LibraryOptions options;
    options.outDir = parser.value(out);
    options.signingSeed = seed;
    // Text that is not a number converts to 0, so "abc", "0" and "-3" all end as one thread.
    options.threads = std::max(1, parser.value(threads).toInt());
    // The range expression is evaluated once, before the first pass, so the whole build, signature
    // included, is finished when the first line is printed.
    for (const BuiltModule& m : buildLibrary(writers, options)) {
      // int64_t is plain long on some platforms, while %lld needs long long, hence the casts.
      std::printf("%-18s %-36s %9lld bytes, %8lld compressed, %.1f s\n", m.description.id.c_str(), m.file.c_str(),
                  static_cast<long long>(m.size), static_cast<long long>(m.gzSize), m.seconds);
    }
    // This is wall-clock time; with several threads it can be less than the sum of the seconds
    // printed per module.
    std::printf("library written to %s in %.1f s%s\n", qPrintable(options.outDir), timer.elapsed() / 1000.0,
                seed.isEmpty() ? " (unsigned)" : " (signed)");
    return 0;
  } catch (const std::exception& e) {
    // Errors from worker threads arrive here too, since buildLibrary rethrows them on the calling
    // thread.
    std::fprintf(stderr, "tarvene-library: %s\n", e.what());
    return 1;
  }
}
