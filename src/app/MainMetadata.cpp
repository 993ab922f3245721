// The main window's views of what is known about the current image beyond its pixels: its FITS
// header, its file's properties, and the EXIF and IPTC metadata of a JPEG file, whose comment and
// IPTC fields the views write back into the file. The windows are created with the main window.
#include "main.h"

#include "peripherals/FITSHeaderForm.h"
#include "peripherals/FilePropertiesForm.h"
#include "peripherals/IPTCForm.h"
#include "peripherals/MetadataForm.h"

#include <QAction>

namespace qv {

void TfrmMain::CreateMetadataCommands() {
    auto* exifView = new TfrmMetaData(*FMessages, this);
    auto* iptcView = new TfrmIPTC(*FMessages, this);
    auto* fitsHeader = new TfrmFITSHeader(this);
    auto* properties = new TfrmFileProperties(this);
    connect(Action("acnViewEXIF"), &QAction::triggered, exifView, [this, exifView] {
        exifView->LoadExifView(FImage->Exif, FCurrentName);
        exifView->exec();
    });
    connect(Action("acnViewIPTC"), &QAction::triggered, iptcView, [this, iptcView] {
        iptcView->LoadIptcView(FImage->Exif, FCurrentName);
        iptcView->exec();
    });
    connect(Action("acnViewFITSHeader"), &QAction::triggered, fitsHeader, [this, fitsHeader] {
        fitsHeader->ShowHeader(FImage->Header);
        fitsHeader->exec();
    });
    connect(Action("acnFileProperties"), &QAction::triggered, properties, [this, properties] {
        properties->ShowFile(FCurrentName);
        properties->exec();
    });
}

} // namespace qv
