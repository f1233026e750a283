#include "PackageBuilder.h"

#include "base/Error.h"
#include "spreadsheet/XlsReader.h"
#include "spreadsheet/XlsxReader.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <zip.h>

QByteArray ZipPackage(const TParts& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : parts) {
        // libzip reads the data at close time; the parts outlive the zip here.
        zip_source_t* source = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index =
            zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index >= 0)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                     1); // fast: tests build big parts
    }
    zip_close(zip);
    QByteArray result;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && zip_source_open(buffer) == 0) {
        result.resize(qsizetype(stat.size));
        zip_source_read(buffer, result.data(), zip_uint64_t(result.size()));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return result;
}

TParts UnzipPackage(const QByteArray& package)
{
    TParts parts;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (zip == nullptr) {
        zip_source_free(source);
        zip_error_fini(&error);
        return parts;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count && i < 1000; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || stat.size > (64u << 20))
            continue;
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (file == nullptr)
            continue;
        QByteArray content(qsizetype(stat.size), '\0');
        const zip_int64_t got = zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        if (got == zip_int64_t(stat.size))
            parts.emplace_back(QString::fromUtf8(stat.name), content);
    }
    zip_discard(zip);
    zip_error_fini(&error);
    return parts;
}

QByteArray OleFile(const TParts& streams)
{
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(memory);
    for (const auto& [name, content] : streams) {
        GsfOutput* child = gsf_outfile_new_child(ole, name.toUtf8().constData(), FALSE);
        gsf_output_write(child, size_t(content.size()), reinterpret_cast<const guint8*>(content.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    const QByteArray result(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        qsizetype(gsf_output_size(memory)));
    g_object_unref(memory);
    return result;
}

TParts OleStreams(const QByteArray& file)
{
    gsf_init();
    TParts streams;
    GsfInput* input = gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()),
                                           gsf_off_t(file.size()), FALSE);
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    if (ole != nullptr) {
        for (int i = 0; i < gsf_infile_num_children(ole); ++i) {
            GsfInput* child = gsf_infile_child_by_index(ole, i);
            if (child == nullptr)
                continue;
            const gsf_off_t size = gsf_input_size(child);
            QByteArray content(qsizetype(size), '\0');
            if (size <= (64 << 20) &&
                (size == 0 || gsf_input_read(child, size_t(size), reinterpret_cast<guint8*>(content.data()))))
                streams.emplace_back(QString::fromUtf8(gsf_infile_name_by_index(ole, i)), content);
            g_object_unref(child);
        }
        g_object_unref(ole);
    }
    g_object_unref(input);
    return streams;
}

namespace {

QByteArray XlsxPackage(const TParts& sheets, const QByteArray& stylesXml, const QByteArray& sharedStringsXml)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray workbookRels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray sheetList;
    TParts sheetParts;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray number = QByteArray::number(qulonglong(i + 1));
        QByteArray sheet = sheets[i].second;
        if (!sheet.startsWith("<?xml") && !sheet.contains("worksheet"))
            sheet = "<worksheet xmlns=\"" + main + "\"><sheetData>" + sheet + "</sheetData></worksheet>";
        // Apart from the ids of the styles (rId2) and the shared texts (rId3).
        const QByteArray id = i == 0 ? QByteArray("rId1") : "rIdS" + number;
        workbookRels += "<Relationship Id=\"" + id + "\" Type=\"" + rel +
                        "/worksheet\" Target=\"worksheets/sheet" + number + ".xml\"/>";
        sheetList += "<sheet name=\"" + sheets[i].first.toUtf8() + "\" sheetId=\"" + number + "\" r:id=\"" +
                     id + "\"/>";
        sheetParts.emplace_back("xl/worksheets/sheet" + number + ".xml", sheet);
    }
    TParts parts{
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>" + sheetList +
                                "</sheets></workbook>"},
    };
    parts.insert(parts.end(), sheetParts.begin(), sheetParts.end());
    if (!stylesXml.isEmpty()) {
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
        parts.emplace_back("xl/styles.xml", stylesXml);
    }
    if (!sharedStringsXml.isEmpty()) {
        workbookRels +=
            "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.emplace_back("xl/sharedStrings.xml", sharedStringsXml);
    }
    parts.emplace_back("xl/_rels/workbook.xml.rels", workbookRels + "</Relationships>");
    return ZipPackage(parts);
}

} // namespace

QByteArray SimpleXlsx(const QByteArray& sheetXml, const QByteArray& stylesXml,
                      const QByteArray& sharedStringsXml)
{
    return XlsxPackage({{QStringLiteral("Sheet1"), sheetXml}}, stylesXml, sharedStringsXml);
}

QByteArray XlsxWithSheets(const TParts& sheets)
{
    return XlsxPackage(sheets, QByteArray(), QByteArray());
}

QByteArray U16(quint16 value)
{
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    return QByteArray(bytes, 2);
}

QByteArray U32(quint32 value)
{
    return U16(quint16(value & 0xFFFF)) + U16(quint16(value >> 16));
}

QByteArray BiffRecord(quint16 type, const QByteArray& payload)
{
    return U16(type) + U16(quint16(payload.size())) + payload;
}

QByteArray BiffString(const QByteArray& latin1)
{
    return U16(quint16(latin1.size())) + QByteArray(1, '\0') + latin1;
}

QByteArray SimpleXls(const QByteArray& globalRecords, const QByteArray& sheetRecords,
                     const QByteArray& sheetName)
{
    const auto bof = [](quint16 kind) {
        return BiffRecord(0x0809, U16(0x0600) + U16(kind) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(0x0206));
    };
    const QByteArray eof = BiffRecord(0x000A, QByteArray());
    QByteArray globals = bof(0x0005);
    for (int i = 0; i < 16; ++i)
        globals += BiffXf(0, 0x20);
    globals += globalRecords;
    const qsizetype boundSheetSize = 4 + 8 + sheetName.size();
    const quint32 sheetOffset = quint32(globals.size() + boundSheetSize + eof.size());
    globals +=
        BiffRecord(0x0085, U32(sheetOffset) + QByteArray(1, '\0') + QByteArray(1, '\0') +
                               QByteArray(1, char(sheetName.size())) + QByteArray(1, '\0') + sheetName);
    globals += eof;
    return OleFile({{"Workbook", globals + bof(0x0010) + sheetRecords + eof}});
}

QByteArray BiffXf(quint16 formatId, quint8 alignment)
{
    return BiffRecord(0x00E0, U16(0) + U16(formatId) + U16(0x0001) + QByteArray(1, char(alignment)) +
                                  QByteArray(13, '\0'));
}

std::unique_ptr<TWorkbook> LoadAllSheets(std::unique_ptr<TWorkbook> book)
{
    for (int sheet = 0; sheet < book->sheetCount(); ++sheet)
        book->loadSheet(sheet);
    return book;
}

std::unique_ptr<TWorkbook> ReadBook(const QString& fileName, const QByteArray& content,
                                    const TWorkbookLimits& limits)
{
    if (fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return LoadAllSheets(ReadOleWorkbook(content, fileName, limits));
    return LoadAllSheets(ReadXlsxWorkbook(content, fileName, limits));
}

QString ReadBookError(const QString& fileName, const QByteArray& content, const TWorkbookLimits& limits)
{
    try {
        ReadBook(fileName, content, limits);
    } catch (const EQuillonError& error) {
        return error.message();
    }
    return QString();
}
