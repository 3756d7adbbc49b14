@echo off
rem deldir.bat FOLDER: removes the folder and everything in it, without a
rem question. picswap2.bat calls it as C:\kvxsup\var\deldir.bat savjpegs.
rmdir /s /q %1
