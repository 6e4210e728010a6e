/*
 * Builds a repeatable market from a seed: stocks and futures that follow random price paths,
 * indexes and sectors computed as baskets over those paths, and the lists that group them. The
 * constructor runs build once, and its order matters, since each basket looks up paths that must
 * exist by then. m_paths owns the paths, while m_pathsByCode and the baskets point into it. After
 * that, path finds a price path by code and summariseBaskets stores whole days for the baskets.
 */
#include "peers/SyntheticMarket.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTextCodec>
#include <QTime>

namespace kxpeer {

const char *const SyntheticMarket::kRootSector = "S00001";
// The first SZ stock has this code too, so a lookup needs the market to tell the two apart.
const char *const SyntheticMarket::kShIndex = "000001";
const char *const SyntheticMarket::kSzIndex = "399001";

namespace {

struct Word
{
    const char *text; // UTF-8
    const char *initials;
};

const Word kFirst[]
    = {{"华", "H"}, {"中", "Z"}, {"东", "D"}, {"海", "H"}, {"金", "J"}, {"新", "X"}, {"联", "L"}, {"通", "T"},
       {"国", "G"}, {"长", "C"}, {"宁", "N"}, {"安", "A"}, {"广", "G"}, {"天", "T"}, {"永", "Y"}};
const Word kSecond[]
    = {{"银行", "YH"}, {"科技", "KJ"}, {"电子", "DZ"}, {"能源", "NY"}, {"医药", "YY"}, {"地产", "DC"},
       {"证券", "ZQ"}, {"汽车", "QC"}, {"钢铁", "GT"}, {"传媒", "CM"}, {"食品", "SP"}, {"化工", "HG"}};

struct SectorName
{
    const char *code;
    const char *name;
};

const SectorName kIndustries[]
    = {{"B10001", "银行"}, {"B10002", "证券"}, {"B10003", "保险"}, {"B10004", "房地产"},
       {"B10005", "钢铁"}, {"B10006", "煤炭"}, {"B10007", "医药"}, {"B10008", "电子"}};
const SectorName kConcepts[] = {
    {"B20001", "新能源"}, {"B20002", "物联网"}, {"B20003", "云计算"}, {"B20004", "高铁"}, {"B20005", "稀土"}};
const SectorName kRegions[]
    = {{"B30001", "上海"}, {"B30002", "深圳"}, {"B30003", "北京"}, {"B30004", "浙江"}};

// Names are kept as GBK bytes, so a Chinese character counts as two in the string's size. The
// codec is looked up once and then reused.
std::string gbk(const char *utf8)
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec->fromUnicode(QString::fromUtf8(utf8)).toStdString();
}

// Whole cents, so the value survives a two-decimal column unchanged.
double cents(double value)
{
    // For example, 12.3456 becomes 1234.56, rounds to 1235 and returns as 12.35.
    return double(std::llround(value * 100.0)) / 100.0;
}

// Hashes text such as "SZ.000001" byte by byte, with the seed mixed into the start value. The
// result depends on the contract alone, not on how many were made before it, and the market keeps
// equal codes in two markets apart. Overflow in the product simply wraps, as the type is unsigned.
quint64 codeSeed(unsigned seed, const std::string &market, const std::string &code)
{
    quint64 hash = 1469598103934665603ull ^ seed;
    for (unsigned char c : market + "." + code)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Weekdays: count before the day, the day, then ahead after it.
std::shared_ptr<const std::vector<qint32>> weekdays(qint32 day, int before, int ahead)
{
    auto days = std::make_shared<std::vector<qint32>>();
    // Read at a fixed UTC+8, as dayStart writes it, so the host's time zone does not shift the
    // date.
    const QDate current = QDateTime::fromSecsSinceEpoch(day, Qt::OffsetFromUTC, 8 * 3600).date();
    auto start = [](const QDate &date) {
        return SyntheticMarket::dayStart(date.year() * 10000 + date.month() * 100 + date.day());
    };
    // Weekend days are stepped over without being counted. Inserting at the front keeps the oldest
    // day first: with before = 2 and a Monday, the list becomes Thursday, Friday.
    for (QDate date = current; int(days->size()) < before;) {
        date = date.addDays(-1);
        if (date.dayOfWeek() <= 5)
            days->insert(days->begin(), start(date));
    }
    // The day itself goes in even on a weekend, so its index equals before. build relies on that
    // to find today.
    days->push_back(day);
    for (QDate date = current; int(days->size()) < before + 1 + ahead;) {
        date = date.addDays(1);
        if (date.dayOfWeek() <= 5)
            days->push_back(start(date));
    }
    return days;
}

// 1 becomes "000001"; a number of more than six digits keeps them all.
std::string sixDigits(int number)
{
    return QString::number(number).rightJustified(6, QLatin1Char('0')).toStdString();
}

// Index futures trade in the current month, the next one and the next two
// quarter months: "IF" with the year's last two digits and the month.
std::vector<std::string> futuresContracts(int yyyymmdd)
{
    // For 20131115 this gives IF1311 and IF1312, then steps through January and February to
    // IF1403, and on to IF1406.
    int year = yyyymmdd / 10000;
    int month = yyyymmdd / 100 % 100;
    std::vector<std::string> codes;
    auto add
        = [&] { codes.push_back("IF" + QString::asprintf("%02d%02d", year % 100, month).toStdString()); };
    auto next = [&] {
        // The year moves on with the month, so the contract after IF1312 is IF1401.
        if (++month > 12) {
            month = 1;
            ++year;
        }
    };
    add();
    next();
    add();
    while (codes.size() < 4) {
        next();
        if (month % 3 == 0)
            add();
    }
    return codes;
}

} // namespace

SyntheticMarket::SyntheticMarket()
    : SyntheticMarket(Options())
{
}

SyntheticMarket::SyntheticMarket(const Options &options)
{
    build(options);
}

std::vector<std::string> SyntheticMarket::marketCodes()
{
    return {"SH", "SZ", "IF", "BK"};
}

// Splits 20140102 into 2014, 1 and 2 and returns the seconds of midnight at UTC+8, which is 16:00
// UTC on the day before. The qint32 result holds dates up to January 2038.
qint32 SyntheticMarket::dayStart(int yyyymmdd)
{
    const QDate date(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
    return qint32(QDateTime(date, QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600).toSecsSinceEpoch());
}

// Returns the weekdays before the given day, oldest first and without the day itself.
std::vector<qint32> SyntheticMarket::tradeDaysBefore(const std::string &market, qint32 day) const
{
    std::vector<qint32> days;
    // BK gets no days although it has quoted lines, and neither does an unknown or empty market.
    if (market == "BK" || stocks(market).empty())
        return days;
    // IF trades on fewer days of the history: the list starts later.
    const int wanted = market == "IF" ? m_tradeDayCount / 2 : m_tradeDayCount;
    QDate date = QDateTime::fromSecsSinceEpoch(day, Qt::OffsetFromUTC, 8 * 3600).date();
    while (int(days.size()) < wanted) {
        date = date.addDays(-1);
        if (date.dayOfWeek() <= 5)
            days.insert(days.begin(), dayStart(date.year() * 10000 + date.month() * 100 + date.day()));
    }
    return days;
}

const std::vector<SyntheticStock> &SyntheticMarket::stocks(const std::string &market) const
{
    if (market == "SH")
        return m_sh;
    if (market == "SZ")
        return m_sz;
    if (market == "IF")
        return m_if;
    if (market == "BK")
        return m_bk;
    // An unknown market yields an empty member list, so the returned reference stays valid as long
    // as this object.
    return m_none;
}

const std::vector<SyntheticSector> &SyntheticMarket::sectors(const std::string &market) const
{
    if (market == "SH")
        return m_shLists;
    if (market == "SZ")
        return m_szLists;
    // IF ends up here as well and has no sectors.
    return market == "BK" ? m_sectors : m_noSectors;
}

std::size_t SyntheticMarket::stockCount() const
{
    // Index lines are counted along with the stocks, and so is each repeated listing of one
    // futures contract.
    return m_sh.size() + m_sz.size() + m_if.size() + m_bk.size();
}

// With a market this is an exact lookup that returns null when nothing matches. With an empty
// market it tries each market in turn.
const PricePath *SyntheticMarket::path(const std::string &market, const std::string &code) const
{
    if (!market.empty()) {
        const auto found = m_pathsByCode.find({market, code});
        return found == m_pathsByCode.end() ? nullptr : found->second;
    }
    // A bare code names a stock before an index: SZ 000001 is a stock, SH
    // 000001 the index.
    const PricePath *index = nullptr;
    // The inner call passes a market name, so it takes the branch above and goes no deeper. When
    // several markets match, the order of marketCodes decides.
    for (const std::string &name : marketCodes()) {
        const PricePath *found = path(name, code);
        if (found && !found->isBasket())
            return found;
        if (found && !index)
            index = found;
    }
    return index;
}

// The vector keeps the path alive; the map and the caller get plain pointers. Adding the same key
// again would redirect the map but leave the older path in place for baskets that still point to
// it.
const PricePath *SyntheticMarket::addPath(const std::string &market, std::shared_ptr<PricePath> path)
{
    m_paths.push_back(path);
    m_pathsByCode[{market, path->code()}] = path.get();
    return path.get();
}

// The day is an index into m_days, not a timestamp.
void SyntheticMarket::summariseBaskets(int day) const
{
    // A stock can belong to many baskets, so its tape is made once per call and shared. Map
    // entries do not move when others are added, which keeps the pointers collected below valid.
    std::map<const PricePath *, DayTape> tapes;
    for (const std::shared_ptr<PricePath> &path : m_paths) {
        // Skips plain walks, days already stored, and baskets whose day list is not the very same
        // object as m_days, because their indexes would mean other dates.
        if (!path->isBasket() || path->hasWholeDay(day) || &path->days() != m_days.get())
            continue;
        std::vector<const DayTape *> members;
        for (const PricePath *member : path->members()) {
            auto found = tapes.find(member);
            if (found == tapes.end())
                found = tapes.emplace(member, member->tape(day)).first;
            members.push_back(&found->second);
        }
        path->keepWholeDay(day, path->sumMembers(day, members));
    }
}

void SyntheticMarket::build(const Options &options)
{
    // One generator serves all the draws below, so adding, removing or reordering a draw changes
    // every value drawn after it.
    std::mt19937 random(options.seed);
    m_currentDay = dayStart(options.currentDate);
    m_tradeDayCount = options.tradeDayCount;
    // SH, SZ and BK share their days; IF's history is shorter.
    const auto days = weekdays(m_currentDay, m_tradeDayCount, kDaysAhead);
    // Kept because summariseBaskets compares day lists by address.
    m_days = days;
    const auto futureDays = weekdays(m_currentDay, m_tradeDayCount / 2, kDaysAhead);
    // This many weekdays come before the current day, so it is also the current day's index.
    const int today = m_tradeDayCount;

    auto price = [&random](double low, double high) {
        return cents(std::uniform_real_distribution<double>(low, high)(random));
    };
    // The reference columns of the current day come from the path.
    auto quoteToday = [](SyntheticStock &stock, const PricePath &path, int day) {
        // Paths count in cents, while the stock columns hold whole units with decimals.
        stock.previousClose = path.prevClose(day) / 100.0;
        stock.limitUp = path.limitUp(day) / 100.0;
        stock.limitDown = path.limitDown(day) / 100.0;
    };
    auto makeStock = [&](const std::string &market, const std::string &code, int index,
                         const std::shared_ptr<const std::vector<qint32>> &dayList, double low, double high,
                         double volatility) {
        // Index 16 takes first word 1 and second word 1, giving 中科技6 and ZKJ6. The 15 in the next
        // line must equal the number of first words. Names repeat after 15 * 12 = 180 stocks, so
        // the code is what identifies a stock.
        const Word &first = kFirst[std::size_t(index) % (sizeof kFirst / sizeof kFirst[0])];
        const Word &second = kSecond[std::size_t(index / 15) % (sizeof kSecond / sizeof kSecond[0])];
        SyntheticStock stock;
        stock.code = code;
        stock.name = gbk(first.text) + gbk(second.text) + std::to_string(index % 10);
        stock.shortName = std::string(first.initials) + second.initials + std::to_string(index % 10);
        PricePath::Walk walk;
        // Taken from the code instead of the generator, so the walk's seed does not shift when
        // other draws change.
        walk.seed = codeSeed(options.seed, market, code);
        walk.startPrice = int(std::llround(price(low, high) * 100));
        walk.dailyVolatility = volatility;
        stock.totalShares
            = double(std::uniform_int_distribution<long long>(100000000LL, 5000000000LL)(random));
        // Between 30% and 100% of the total, cut to whole shares.
        stock.floatShares
            = std::floor(stock.totalShares * std::uniform_real_distribution<double>(0.3, 1.0)(random));
        walk.floatShares = stock.floatShares;
        // About one stock in eleven has had an ex-rights day.
        static const double kFactors[] = {1.1, 1.2, 1.25, 1.5, 2.0};
        // The list holds the earlier days, today and kDaysAhead later ones. With 250 earlier days
        // this gives 250, today's index.
        const int current = int(dayList->size()) - kDaysAhead - 1;
        if (market != "IF" && current >= 3 && walk.seed % 11 == 3) {
            // The result lies between 1 and current - 1, so the ex-rights day is neither the first
            // day nor today. With current = 3 it is 1 or 2, which is why shorter histories are
            // left out.
            walk.exRightsDay = 1 + int(walk.seed / 11 % quint64(current - 1));
            walk.exRightsFactor = kFactors[walk.seed / 7 % 5];
        }
        // Beyond four futures the codes start again, so the fifth shares the path and reference
        // prices of the first. Its shares are still drawn separately.
        const PricePath *added = path(market, code);
        // A contract listed twice keeps its first path.
        if (!added)
            added = addPath(market, std::make_shared<PricePath>(code, dayList, walk));
        quoteToday(stock, *added, current);
        return stock;
    };

    for (int i = 0; i < options.stocksPerMarket; ++i) {
        m_sh.push_back(makeStock("SH", sixDigits(600000 + i), i, days, 3.0, 80.0, 0.02));
        // The name index is shifted by 7 so that SH and SZ stocks made in the same round get
        // different names.
        m_sz.push_back(makeStock("SZ", sixDigits(1 + i), i + 7, days, 3.0, 80.0, 0.02));
    }
    const std::vector<std::string> contracts = futuresContracts(options.currentDate);
    for (int i = 0; i < options.futuresCount; ++i) {
        // The index may exceed the four contract codes, hence the remainder. The name and short
        // name made here are replaced below.
        SyntheticStock future = makeStock("IF", contracts[std::size_t(i) % contracts.size()], i, futureDays,
                                          2000.0, 2400.0, 0.015);
        future.name = gbk("沪深300指数期货") + std::to_string(i);
        future.shortName = "IF" + std::to_string(i);
        m_if.push_back(future);
    }

    // An index over the market's stocks, weighted by their float shares.
    auto addIndex = [&](const std::string &market, std::vector<SyntheticStock> &stocks, const char *code,
                        const char *name, const char *shortName, double base) {
        // Collected before the index itself is appended, so it cannot become its own member.
        std::vector<const PricePath *> members;
        for (const SyntheticStock &stock : stocks)
            members.push_back(path(market, stock.code));
        // Without stocks there is nothing to weight, and the market gets no index.
        if (members.empty())
            return;
        SyntheticStock index;
        index.code = code;
        index.index = true;
        index.name = gbk(name);
        index.shortName = shortName;
        // The base is given in points and turned into hundredths, the unit the paths use.
        quoteToday(index, *addPath(market, std::make_shared<PricePath>(code, days, members, base * 100)),
                   today);
        stocks.push_back(index);
    };
    addIndex("SH", m_sh, kShIndex, "上证指数", "SZZS", 3000.0);
    addIndex("SZ", m_sz, kSzIndex, "深证成指", "SZCZ", 10000.0);

    // The other indexes of the system list "S_HS_S", each over a part of the
    // stocks chosen by float shares, weighted like the market indexes.
    {
        struct Listed
        {
            const PricePath *path;
            double floatShares;
        };
        auto listed = [&](const std::string &market) {
            std::vector<Listed> out;
            for (const SyntheticStock &stock : stocks(market)) {
                // The market indexes are in the lists by now and must not be counted as stocks.
                if (!stock.index)
                    out.push_back({path(market, stock.code), stock.floatShares});
            }
            return out;
        };
        // The count with the most (largest) or the fewest float shares, in
        // the market's order.
        auto pick = [](std::vector<Listed> from, std::size_t count, bool largest) {
            // A stable sort leaves stocks with equal float shares in market order, so the choice
            // at the cut-off is repeatable.
            std::stable_sort(from.begin(), from.end(), [largest](const Listed &a, const Listed &b) {
                return largest ? a.floatShares > b.floatShares : a.floatShares < b.floatShares;
            });
            // A market with fewer stocks than asked for gives all it has: with 20 stocks, "000016"
            // covers all 20.
            from.resize(std::min(count, from.size()));
            std::vector<const PricePath *> members;
            for (const Listed &entry : from)
                members.push_back(entry.path);
            return members;
        };
        auto addListIndex = [&](const std::string &market, std::vector<SyntheticStock> &list,
                                const char *code, const char *name, const char *shortName, double base,
                                const std::vector<const PricePath *> &members) {
            if (members.empty())
                return;
            SyntheticStock index;
            index.code = code;
            index.index = true;
            index.name = gbk(name);
            index.shortName = shortName;
            quoteToday(index, *addPath(market, std::make_shared<PricePath>(code, days, members, base * 100)),
                       today);
            list.push_back(index);
        };
        const std::vector<Listed> sh = listed("SH");
        const std::vector<Listed> sz = listed("SZ");
        // "000300" draws on both markets, though it is listed and looked up under SH.
        std::vector<Listed> both = sh;
        both.insert(both.end(), sz.begin(), sz.end());
        addListIndex("SH", m_sh, "000300", "沪深300", "HS300", 2200.0, pick(both, 300, true));
        addListIndex("SH", m_sh, "000016", "上证50", "SZ50", 1600.0, pick(sh, 50, true));
        addListIndex("SH", m_sh, "000010", "上证180", "SZ180", 5000.0, pick(sh, 180, true));
        // Takes the smaller half, rounded up: 3 of 5 stocks.
        addListIndex("SZ", m_sz, "399005", "中小板指", "ZXBZ", 4500.0, pick(sz, (sz.size() + 1) / 2, false));
        addListIndex("SZ", m_sz, "399006", "创业板指", "CYBZ", 1300.0, pick(sz, 50, false));
    }

    // The sector tree: the root, three groups, their sectors.
    SyntheticSector root {kRootSector, gbk("全部板块"), {"B10000", "B20000", "B30000"}, {}};
    SyntheticSector industries {"B10000", gbk("行业板块"), {}, {}};
    SyntheticSector concepts {"B20000", gbk("概念板块"), {}, {}};
    SyntheticSector regions {"B30000", gbk("地域板块"), {}, {}};
    // Filled in the order industries, concepts, regions; the index arithmetic below depends on it.
    std::vector<SyntheticSector> leaves;
    for (const SectorName &sector : kIndustries) {
        industries.children.push_back(sector.code);
        leaves.push_back({sector.code, gbk(sector.name), {}, {}});
    }
    for (const SectorName &sector : kConcepts) {
        concepts.children.push_back(sector.code);
        leaves.push_back({sector.code, gbk(sector.name), {}, {}});
    }
    for (const SectorName &sector : kRegions) {
        regions.children.push_back(sector.code);
        leaves.push_back({sector.code, gbk(sector.name), {}, {}});
    }
    const std::size_t industryCount = sizeof kIndustries / sizeof kIndustries[0];
    const std::size_t conceptCount = sizeof kConcepts / sizeof kConcepts[0];
    const std::size_t regionCount = sizeof kRegions / sizeof kRegions[0];
    // Each sector's members as paths: a bare code may name an SZ stock and
    // the SH index at once.
    std::map<std::string, std::vector<const PricePath *>> members;
    // Runs on from SH into SZ, so the rotation through the industries continues instead of
    // starting again.
    std::size_t index = 0;
    for (const std::vector<SyntheticStock> *market : {&m_sh, &m_sz}) {
        const std::string marketCode = market == &m_sh ? "SH" : "SZ";
        for (const SyntheticStock &stock : *market) {
            if (stock.index)
                continue;
            const PricePath *stockPath = path(marketCode, stock.code);
            // Adds the code to the visible sector and the path to its basket together, which keeps
            // the two in step.
            auto join = [&](SyntheticSector &sector) {
                sector.stocks.push_back(stock.code);
                members[sector.code].push_back(stockPath);
            };
            // Every stock in one industry and one region, some in a concept.
            join(leaves[index % industryCount]);
            // Regions come after the 8 industries and 5 concepts. SH stocks alternate between the
            // first and third region, SZ stocks between the second and fourth: SH stock 3 gets 13
            // + 2 = 15, which is B30003.
            const std::size_t region = industryCount + conceptCount
                + (market == &m_sh ? index % 2 * 2 : 1 + index % 2 * 2) % regionCount;
            join(leaves[region]);
            // About one stock in ten joins a concept. The draw is made for every stock, so the
            // number of draws does not depend on the outcome.
            if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
                join(leaves[industryCount + index % conceptCount]);
            ++index;
        }
    }
    // These are copies, so the groups' children and the leaves' stocks must be complete by now.
    // The root has to stay first, because the money-flow classes are added to front().
    m_sectors = {root, industries, concepts, regions};
    m_sectors.insert(m_sectors.end(), leaves.begin(), leaves.end());
    for (const SyntheticSector *group : {&industries, &concepts, &regions}) {
        // The reference survives the lookups of the children below, since a map does not move its
        // entries. The groups' own stock lists stay empty; their stocks are recorded here alone.
        std::vector<const PricePath *> &all = members[group->code];
        for (const std::string &child : group->children) {
            for (const PricePath *member : members[child]) {
                // Keeps a stock from being weighted twice if it sits in several children of one
                // group.
                if (std::find(all.begin(), all.end(), member) == all.end())
                    all.push_back(member);
            }
        }
    }

    // The money-flow classes, level 1 below the root after the groups: each
    // over the sectors of one group, so its sectors are quoted in BK already.
    {
        const SectorName classes[] = {{"B00101", "行业"}, {"B00100", "概念"}, {"B00103", "地域"}};
        // Matched with classes by position, so both arrays must keep the same order.
        const SyntheticSector *groups[] = {&industries, &concepts, &regions};
        for (std::size_t i = 0; i < sizeof classes / sizeof classes[0]; ++i) {
            m_sectors.front().children.push_back(classes[i].code);
            m_sectors.push_back({classes[i].code, gbk(classes[i].name), groups[i]->children, {}});
            // The class holds the same stocks as its group, but gets a line and a base price of
            // its own below.
            members[classes[i].code] = members[groups[i]->code];
        }
    }

    // BK quotes its sectors like stocks, as indices over what they hold.
    for (const SyntheticSector &sector : m_sectors) {
        // The root has no quote line in BK.
        if (sector.code == kRootSector)
            continue;
        SyntheticStock quoted;
        quoted.code = sector.code;
        quoted.index = true;
        quoted.name = sector.name;
        // B10001 becomes BK10001.
        quoted.shortName = "BK" + sector.code.substr(1);
        // Drawn before it is known whether the sector holds anything, so empty sectors do not
        // shift the later draws. The factor 100 turns points into hundredths.
        const double base = price(800.0, 5000.0) * 100;
        const std::vector<const PricePath *> &held = members[sector.code];
        std::shared_ptr<PricePath> sectorPath;
        // Happens in small markets: with one stock each in SH and SZ, just two of the eight
        // industries have a member.
        if (held.empty()) {
            // A sector that holds nothing yet still has a line.
            PricePath::Walk walk;
            walk.seed = codeSeed(options.seed, "BK", sector.code);
            walk.startPrice = int(std::llround(base));
            walk.dailyVolatility = 0.01;
            sectorPath = std::make_shared<PricePath>(sector.code, days, walk);
        } else {
            sectorPath = std::make_shared<PricePath>(sector.code, days, held, base);
        }
        // Both kinds of path run over the shared days, so today is the right index for either.
        quoteToday(quoted, *addPath("BK", sectorPath), today);
        m_bk.push_back(quoted);
    }
    // Needs the finished SH and SZ lists. It runs after the BK loop and fills separate lists, so
    // these two sectors get no quote line.
    buildShareLists();
}

// The A-share lists the browse window opens with: every share (no index) of
// the market, in the market's order.
void SyntheticMarket::buildShareLists()
{
    SyntheticSector sh {"S00764", gbk("上证A股"), {}, {}};
    for (const SyntheticStock &stock : m_sh) {
        if (!stock.index)
            sh.stocks.push_back(stock.code);
    }
    SyntheticSector sz {"S00930", gbk("深证A股"), {}, {}};
    for (const SyntheticStock &stock : m_sz) {
        if (!stock.index)
            sz.stocks.push_back(stock.code);
    }
    // A server's lists run in code order.
    std::sort(sh.stocks.begin(), sh.stocks.end());
    std::sort(sz.stocks.begin(), sz.stocks.end());
    m_shLists = {sh};
    m_szLists = {sz};
}

} // namespace kxpeer
