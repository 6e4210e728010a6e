#include "peers/SyntheticMarket.h"

#include <cmath>
#include <random>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTextCodec>
#include <QTime>

namespace kxpeer {

const char *const SyntheticMarket::kRootSector = "S00001";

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

std::string gbk(const char *utf8)
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec->fromUnicode(QString::fromUtf8(utf8)).toStdString();
}

// Whole cents, so the value survives a two-decimal column unchanged.
double cents(double value)
{
    return double(std::llround(value * 100.0)) / 100.0;
}

std::string sixDigits(int number)
{
    return QString::number(number).rightJustified(6, QLatin1Char('0')).toStdString();
}

// Index futures trade in the current month, the next one and the next two
// quarter months: "IF" with the year's last two digits and the month.
std::vector<std::string> futuresContracts(int yyyymmdd)
{
    int year = yyyymmdd / 10000;
    int month = yyyymmdd / 100 % 100;
    std::vector<std::string> codes;
    auto add
        = [&] { codes.push_back("IF" + QString::asprintf("%02d%02d", year % 100, month).toStdString()); };
    auto next = [&] {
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

qint32 SyntheticMarket::dayStart(int yyyymmdd)
{
    const QDate date(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
    return qint32(QDateTime(date, QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600).toSecsSinceEpoch());
}

std::vector<qint32> SyntheticMarket::tradeDaysBefore(const std::string &market, qint32 day) const
{
    std::vector<qint32> days;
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
    return m_none;
}

const std::vector<SyntheticSector> &SyntheticMarket::sectors(const std::string &market) const
{
    return market == "BK" ? m_sectors : m_noSectors;
}

std::size_t SyntheticMarket::stockCount() const
{
    return m_sh.size() + m_sz.size() + m_if.size() + m_bk.size();
}

void SyntheticMarket::build(const Options &options)
{
    std::mt19937 random(options.seed);
    m_currentDay = dayStart(options.currentDate);
    m_tradeDayCount = options.tradeDayCount;

    auto price = [&random](double low, double high) {
        return cents(std::uniform_real_distribution<double>(low, high)(random));
    };
    auto makeStock = [&](const std::string &code, int index) {
        const Word &first = kFirst[std::size_t(index) % (sizeof kFirst / sizeof kFirst[0])];
        const Word &second = kSecond[std::size_t(index / 15) % (sizeof kSecond / sizeof kSecond[0])];
        SyntheticStock stock;
        stock.code = code;
        stock.name = gbk(first.text) + gbk(second.text) + std::to_string(index % 10);
        stock.shortName = std::string(first.initials) + second.initials + std::to_string(index % 10);
        stock.previousClose = price(3.0, 80.0);
        stock.limitUp = cents(stock.previousClose * 1.1);
        stock.limitDown = cents(stock.previousClose * 0.9);
        stock.totalShares
            = double(std::uniform_int_distribution<long long>(100000000LL, 5000000000LL)(random));
        stock.floatShares
            = std::floor(stock.totalShares * std::uniform_real_distribution<double>(0.3, 1.0)(random));
        return stock;
    };

    for (int i = 0; i < options.stocksPerMarket; ++i) {
        m_sh.push_back(makeStock(sixDigits(600000 + i), i));
        m_sz.push_back(makeStock(sixDigits(1 + i), i + 7));
    }
    const std::vector<std::string> contracts = futuresContracts(options.currentDate);
    for (int i = 0; i < options.futuresCount; ++i) {
        SyntheticStock future = makeStock(contracts[std::size_t(i) % contracts.size()], i);
        future.name = gbk("沪深300指数期货") + std::to_string(i);
        future.shortName = "IF" + std::to_string(i);
        future.previousClose = price(2000.0, 2400.0);
        future.limitUp = cents(future.previousClose * 1.1);
        future.limitDown = cents(future.previousClose * 0.9);
        m_if.push_back(future);
    }

    // The sector tree: the root, three groups, their sectors.
    SyntheticSector root {kRootSector, gbk("全部板块"), {"B10000", "B20000", "B30000"}, {}};
    SyntheticSector industries {"B10000", gbk("行业板块"), {}, {}};
    SyntheticSector concepts {"B20000", gbk("概念板块"), {}, {}};
    SyntheticSector regions {"B30000", gbk("地域板块"), {}, {}};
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
    std::size_t index = 0;
    for (const std::vector<SyntheticStock> *market : {&m_sh, &m_sz}) {
        for (const SyntheticStock &stock : *market) {
            // Every stock in one industry and one region, some in a concept.
            leaves[index % industryCount].stocks.push_back(stock.code);
            const std::size_t region = industryCount + conceptCount
                + (market == &m_sh ? index % 2 * 2 : 1 + index % 2 * 2) % regionCount;
            leaves[region].stocks.push_back(stock.code);
            if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
                leaves[industryCount + index % conceptCount].stocks.push_back(stock.code);
            ++index;
        }
    }
    m_sectors = {root, industries, concepts, regions};
    m_sectors.insert(m_sectors.end(), leaves.begin(), leaves.end());

    // BK quotes its sectors like stocks, as indices.
    for (const SyntheticSector &sector : m_sectors) {
        if (sector.code == kRootSector)
            continue;
        SyntheticStock index;
        index.code = sector.code;
        index.name = sector.name;
        index.shortName = "BK" + sector.code.substr(1);
        index.previousClose = price(800.0, 5000.0);
        index.limitUp = cents(index.previousClose * 1.1);
        index.limitDown = cents(index.previousClose * 0.9);
        m_bk.push_back(index);
    }
}

} // namespace kxpeer
